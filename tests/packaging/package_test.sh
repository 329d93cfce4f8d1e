#!/bin/sh
# Builds the Debian package with packaging/build-deb and checks it as a
# packager would: lintian, the desktop entry, the AppStream metainfo, the
# games layout of the unpacked tree, the manual pages, and a short game run
# from the unpacked programs.
#
#   package_test.sh SOURCE-DIRECTORY OUTPUT-DIRECTORY
#
# Exit status 77 (skipped) where dpkg-buildpackage is missing.
set -u

source=${1:?usage: package_test.sh SOURCE-DIRECTORY OUTPUT-DIRECTORY}
output=${2:?usage: package_test.sh SOURCE-DIRECTORY OUTPUT-DIRECTORY}
command -v dpkg-buildpackage >/dev/null 2>&1 || { echo "dpkg-buildpackage is missing: skipped"; exit 77; }

# Info tags lintian may report, each with its reason; any other info,
# warning or error tag fails the test.
accepted_info='
spelling-error-in-binary  the instruction pages show the game texts word for word, old misspellings included
'

failures=0
fail() {
    printf 'FAIL: %s\n' "$*" >&2
    failures=$((failures + 1))
}
check() {  # check DESCRIPTION COMMAND...
    description=$1
    shift
    "$@" || fail "$description"
}
finish() {
    if [ "$failures" -ne 0 ]; then
        echo "$failures check(s) failed" >&2
        exit 1
    fi
    echo "package test passed"
    exit 0
}

# --- build ------------------------------------------------------------------------------------
rm -rf "$output"
mkdir -p "$output"
started=$(date +%s)
DEB_BUILD_OPTIONS="parallel=${VERBORA_PACKAGE_JOBS:-2}" "$source/packaging/build-deb" "$output" \
    >"$output/build-deb.out" 2>&1 ||
    { cat "$output/build-deb.out" >&2; echo "FAIL: packaging/build-deb" >&2; exit 1; }
echo "package built in $(($(date +%s) - started)) s"
deb=$(ls "$output"/verbora_*_*.deb)

# --- lintian ----------------------------------------------------------------------------------
lintian --fail-on error,warning -EvIL +pedantic "$deb" >"$output/lintian.txt" 2>&1
status=$?
cat "$output/lintian.txt"
check "lintian finds no error or warning (status $status)" test "$status" = 0
accepted=$(printf '%s\n' "$accepted_info" | awk 'NF { print $1 }')
unexpected=$(awk '$1 ~ /^[EWI]:$/ { print $3 }' "$output/lintian.txt" | sort -u |
    grep -vxF "$accepted" || true)
check "lintian reports only accepted tags (not: $unexpected)" test -z "$unexpected"

# --- the unpacked tree ------------------------------------------------------------------------
root=$output/root
rm -rf "$root"
dpkg -x "$deb" "$root" || { echo "FAIL: dpkg -x" >&2; exit 1; }
id=org.verbora.Verbora
lib=$root/usr/lib/games/verbora

check "desktop-file-validate accepts the desktop entry" \
    desktop-file-validate "$root/usr/share/applications/$id.desktop"
check "appstreamcli accepts the metainfo" \
    appstreamcli validate --no-net "$root/usr/share/metainfo/$id.metainfo.xml"
check "the package section is games" test "$(dpkg-deb -f "$deb" Section)" = games
check "the package depends on SDL2" sh -c 'dpkg-deb -f "$1" Depends | grep -q libsdl2' sh "$deb"

check "/usr/games/verbora is the launcher" test -x "$root/usr/games/verbora"
check "nothing else is in /usr/games" test "$(ls "$root/usr/games")" = verbora
check "nothing is in /usr/bin" test ! -e "$root/usr/bin"
for program in lexigame sbfmdrv.com drvload drvunload verbora-words; do
    check "$program is an ELF program in /usr/lib/games/verbora" \
        sh -c 'test -x "$1" && head -c4 "$1" | od -An -c | grep -q "177   E   L   F"' sh "$lib/$program"
done
for file in f3.001 f41.001 f42.001 f43.001 f44.001 f45.001 f5.001 f6.001 \
    neon2.pic voc0.pic voc1.pic cross.pcx voc1.cmf voc2.cmf voc3.cmf; do
    check "/usr/share/games/verbora/$file is installed" test -s "$root/usr/share/games/verbora/$file"
done
for size in 16 22 24 32 48 64 128 256; do
    check "icon ${size}x${size} is installed" \
        test -s "$root/usr/share/icons/hicolor/${size}x${size}/apps/$id.png"
done
check "the copyright file is in DEP-5 form with GPL-3+" \
    sh -c 'head -n1 "$1" | grep -q "^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" &&
           grep -qx "License: GPL-3+" "$1" && grep -q "Hershey" "$1"' sh "$root/usr/share/doc/verbora/copyright"

# Every manual page reads with man -l, without warnings, under its own title.
for page in verbora lexigame drvload drvunload verbora-words sbfmdrv.com; do
    file=$root/usr/share/man/man6/$page.6.gz
    MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$file" >"$output/man.txt" 2>"$output/man.err"
    check "man -l $page.6 works (status $?)" test -s "$output/man.txt"
    check "man -l $page.6 has no warnings: $(cat "$output/man.err")" test ! -s "$output/man.err"
    title=$(echo "$page" | tr '[:lower:]' '[:upper:]')
    check "$page.6 is titled $title(6)" sh -c 'head -n1 "$1" | grep -q "^$2(6)"' sh "$output/man.txt" "$title"
    check "$page.6 has a date" \
        sh -c 'gzip -dc "$1" | grep -q "^\.TH [^ ]* 6 [0-9]\{4\}-[0-9][0-9]-[0-9][0-9] "' sh "$file"
done

# --- the unpacked game runs -------------------------------------------------------------------
# The driver's runtime directory in /tmp: its socket paths must stay within
# 108 bytes, however deep the build directory lies.
run=$(mktemp -d /tmp/verbora-run.XXXXXX) || exit 1
trap 'rm -rf "$run"' EXIT
mkdir -p "$output/home"
printf 'snap title.png\nclick 320 442\nwait 1\nclick 490 457\nwait 1\nkey x\n' >"$output/quit.txt"
env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_DATA_HOME HOME="$output/home" \
    XDG_RUNTIME_DIR="$run" SBFMDRV_OUTPUT=null VERBORA_SCRIPT="$output/quit.txt" \
    timeout 60 "$root/usr/games/verbora" - >"$output/game.log" 2>&1
status=$?
check "the unpacked verbora plays and quits with 0 (got $status: $(cat "$output/game.log"))" \
    test "$status" = 0
check "it ran in the player's game directory" test -s "$output/home/.local/share/verbora/title.png"
check "verbora --version names the package's version" sh -c '
    test "$("$1" --version)" = "verbora (Verbora) $(dpkg-deb -f "$2" Version | sed "s/-[^-]*$//")"' \
    sh "$root/usr/games/verbora" "$deb"

finish
