#!/bin/sh
# The package's texts as the tools that read them see them: the AppStream
# metainfo through both validators (appstreamcli validate --pedantic, and
# appstream-util validate-strict, the stricter one software centres use, whose
# only accepted complaint is the missing translations an English word game
# cannot have), the desktop entry through desktop-file-validate, and the
# Hershey notice of debian/copyright, which must be NOTICE-hershey.txt's whole.
#
#   metadata_test.sh SOURCE-DIRECTORY
#
# A validator that is missing is skipped with a line saying so.
set -u

source=${1:?usage: metadata_test.sh SOURCE-DIRECTORY}
metainfo=$source/packaging/org.verbora.Verbora.metainfo.xml
desktop=$source/packaging/org.verbora.Verbora.desktop
tmp=$(mktemp -d "${TMPDIR:-/tmp}/verbora-metadata.XXXXXX") || exit 1
trap 'rm -rf "$tmp"' EXIT

failures=0
fail() {
    printf 'FAIL: %s\n' "$*" >&2
    failures=$((failures + 1))
}

if command -v appstreamcli >/dev/null 2>&1; then
    appstreamcli validate --pedantic --no-net "$metainfo" >"$tmp/appstreamcli.txt" 2>&1 ||
        fail "appstreamcli validate --pedantic: $(cat "$tmp/appstreamcli.txt")"
    # Pedantic notes are printed, errors, warnings and infos fail.
    cat "$tmp/appstreamcli.txt"
    if grep -q '^[EWI]:' "$tmp/appstreamcli.txt"; then
        fail "appstreamcli reports more than pedantic notes"
    fi
else
    echo "appstreamcli is missing: not validated with it"
fi

if command -v appstream-util >/dev/null 2>&1; then
    appstream-util validate-strict --nonet "$metainfo" >"$tmp/strict.txt" 2>&1
    echo "appstream-util validate-strict (missing translations accepted):"
    cat "$tmp/strict.txt"
    # Each complaint is a line "• KIND : text".
    others=$(grep '^•' "$tmp/strict.txt" | grep -v '^• translations-required ')
    [ -z "$others" ] || fail "appstream-util validate-strict: $others"
    grep -q '^•\|: OK$' "$tmp/strict.txt" || fail "appstream-util validate-strict printed no verdict"
else
    echo "appstream-util is missing: not validated with validate-strict"
fi

if command -v desktop-file-validate >/dev/null 2>&1; then
    desktop-file-validate "$desktop" >"$tmp/desktop.txt" 2>&1 ||
        fail "desktop-file-validate: $(cat "$tmp/desktop.txt")"
else
    echo "desktop-file-validate is missing: the desktop entry is not validated"
fi

# The notice's words, blanks and line breaks aside.
words() { tr -s ' \t' '\n\n' | grep -v '^\.$' | grep .; }
sed -n '/^This distribution/,/^$/p' "$source/NOTICE-hershey.txt" | words >"$tmp/notice"
sed -n '/^License: Hershey$/,/^$/p' "$source/debian/copyright" | sed 1d | words >"$tmp/copyright"
[ -s "$tmp/notice" ] || fail "NOTICE-hershey.txt has no notice"
cmp -s "$tmp/notice" "$tmp/copyright" ||
    fail "debian/copyright's Hershey licence is not NOTICE-hershey.txt's notice whole: $(diff \
        "$tmp/notice" "$tmp/copyright" | grep '^[<>]' | head -n 6 | tr '\n' ' ')"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "metadata test passed"
