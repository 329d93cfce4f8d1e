#!/bin/sh
# Build the browser game and the Node program for the tests, taking the fonts
# and game files from the test build itself.
#   build-for-tests.sh SOURCE-DIR BUILD-DIR OUT-DIR
set -eu
source=$1 build=$2 out=$3
export VERBORA_HOST_BUILD="$build" VERBORA_WEB_BUILD="$build/web-wasm"
"$source/scripts/build-web" "$out/site"
"$source/scripts/build-web" --node "$out/node"
