#!/bin/sh
# The build's copy of a shipped word list into the game directory (what ./run
# plays from) keeps a list the player put there, and takes a new shipped list
# where the player has none.
#
#   own_word_list_test.sh CMAKE COPY-SCRIPT
set -u
cmake=${1:?usage: own_word_list_test.sh CMAKE COPY-SCRIPT}
script=${2:?usage: own_word_list_test.sh CMAKE COPY-SCRIPT}
tmp=$(mktemp -d) || exit 1
trap 'rm -rf "$tmp"' EXIT
failures=0
check() {  # check DESCRIPTION COMMAND...
    description=$1
    shift
    "$@" || { printf 'FAIL: %s\n' "$description" >&2; failures=$((failures + 1)); }
}
copy() {
    "$cmake" -DSOURCE="$tmp/source.001" -DTARGET="$tmp/game/f5.001" -DRECORD="$tmp/record.001" \
        -P "$script" >"$tmp/out.log" 2>&1
}
mkdir "$tmp/game"
printf 'apple\r\nshipped one\r\n' >"$tmp/source.001"
copy
check "a first build puts the shipped list there" cmp -s "$tmp/game/f5.001" "$tmp/source.001"
printf 'apple\r\nshipped two\r\n' >"$tmp/source.001"
copy
check "a new shipped list replaces the one shipped before" cmp -s "$tmp/game/f5.001" "$tmp/source.001"
printf 'tiger\r\nthe players own\r\n' >"$tmp/game/f5.001"
printf 'apple\r\nshipped three\r\n' >"$tmp/source.001"
copy
check "the player's own list is kept" grep -q 'players own' "$tmp/game/f5.001"
check "and the build says so" grep -q 'Keeping your own f5.001' "$tmp/out.log"
rm "$tmp/game/f5.001"
copy
check "once deleted, the shipped list comes back" cmp -s "$tmp/game/f5.001" "$tmp/source.001"
[ "$failures" -eq 0 ] || { echo "$failures check(s) failed" >&2; exit 1; }
echo "own word list test passed"
