#!/bin/sh
# The screenshot session played by the native program and by the Node build:
# every snapshot must be the same bytes.
#   node_snapshots.sh SOURCE-DIR BUILD-DIR WEB-OUT-DIR
set -eu
source=$1 build=$2 out=$3
rm -rf "$out/shots-native" "$out/shots-node"
"$source/scripts/screenshots" --out "$out/shots-native" "$build" >/dev/null
"$source/scripts/screenshots" --out "$out/shots-node" --node "$out/node/lexigame.js" "$build" >/dev/null
count=0
for shot in "$out/shots-native"/*.png; do
    name=$(basename "$shot")
    if ! cmp "$shot" "$out/shots-node/$name"; then
        echo "node snapshot $name differs from the native one" >&2
        exit 1
    fi
    count=$((count + 1))
done
[ "$count" -gt 0 ] || { echo "no snapshots were written" >&2; exit 1; }
echo "$count snapshots identical"
