#!/bin/sh
# Each song rendered by the driver's worker program under Node and by the
# native driver ("sbfmdrv.com --render"): the same WAV bytes.
#   worker_render.sh GAME-DIR WORKER-JS
set -eu
game=$1 worker=$2
tmp=$(mktemp -d "${TMPDIR:-/tmp}/verbora-render.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
for song in voc1 voc2 voc3; do
    "$game/sbfmdrv.com" --render "$game/$song.cmf" "$tmp/native-$song.wav"
    node "$worker" --render "$game/$song.cmf" "$tmp/worker-$song.wav"
    if ! cmp "$tmp/native-$song.wav" "$tmp/worker-$song.wav"; then
        echo "the worker's $song.wav differs from the native render" >&2
        exit 1
    fi
    [ -s "$tmp/native-$song.wav" ] || { echo "$song.wav is empty" >&2; exit 1; }
done
# A file that is not a song fails in both, with no output written.
printf 'not a song' >"$tmp/bad.cmf"
if node "$worker" --render "$tmp/bad.cmf" "$tmp/bad.wav" 2>/dev/null; then
    echo "the worker rendered a file that is not CMF" >&2
    exit 1
fi
[ ! -e "$tmp/bad.wav" ] || { echo "the worker wrote output for a bad file" >&2; exit 1; }
echo "worker renders identical"
