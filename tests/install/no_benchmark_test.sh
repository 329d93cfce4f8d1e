#!/bin/sh
# Configures the source tree as the README's install commands do, in a fresh
# directory, with Google Benchmark hidden from CMake: it must configure.
#
#   no_benchmark_test.sh SOURCE-DIRECTORY BUILD-DIRECTORY [CMAKE]
set -u
source=${1:?usage: no_benchmark_test.sh SOURCE-DIRECTORY BUILD-DIRECTORY [CMAKE]}
build=${2:?usage: no_benchmark_test.sh SOURCE-DIRECTORY BUILD-DIRECTORY [CMAKE]}
cmake=${3:-cmake}
rm -rf "$build"
if ! "$cmake" -S "$source" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVERBORA_TESTS=OFF \
        -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >"$build.log" 2>&1; then
    cat "$build.log" >&2
    echo "FAIL: the build without tests does not configure without Google Benchmark" >&2
    exit 1
fi
if grep -q 'bench_' "$build/Makefile" 2>/dev/null; then
    echo "FAIL: the build without tests still builds the benchmarks" >&2
    exit 1
fi
rm -rf "$build" "$build.log"
echo "configured without Google Benchmark"
