#!/bin/sh
# The game's window as a dock sees it: on an Xvfb display of its own, lexigame
# opens its window with the class "verbora" (the desktop entry's
# StartupWMClass) and the 64 px icon built into it.
#
#   window_identity_test.sh GAME-DIRECTORY
#
# Exit status 77 (skipped) where Xvfb, xprop or xdotool is missing.
set -u

game=${1:?usage: window_identity_test.sh GAME-DIRECTORY}
for tool in Xvfb xprop xdotool; do
    command -v "$tool" >/dev/null 2>&1 || { echo "$tool is missing: skipped"; exit 77; }
done

tmp=$(mktemp -d "${TMPDIR:-/tmp}/verbora-window.XXXXXX") || exit 1
xvfb= lexigame=
# The game ends before its display does: a client whose X server vanishes
# under it may never get out of its last X call.
stop() {  # stop PID: TERM, then KILL after five seconds
    kill "$1" 2>/dev/null || return 0
    for _ in $(seq 50); do
        kill -0 "$1" 2>/dev/null || break
        sleep 0.1
    done
    kill -9 "$1" 2>/dev/null
    wait "$1" 2>/dev/null
}
cleanup() {
    [ -n "$lexigame" ] && stop "$lexigame"
    [ -n "$xvfb" ] && stop "$xvfb"
    rm -rf "$tmp"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do
    [ -s "$tmp/display" ] && break
    sleep 0.1
done
[ -s "$tmp/display" ] || { cat "$tmp/xvfb.log" >&2; echo "FAIL: Xvfb did not start" >&2; exit 1; }
DISPLAY=:$(cat "$tmp/display")
export DISPLAY

mkdir "$tmp/run"
chmod 700 "$tmp/run"
# "-": no music question, so the window comes up with the title picture.
(cd "$game" && exec env -u VERBORA_SCRIPT -u WAYLAND_DISPLAY -u SDL_VIDEO_X11_WMCLASS \
    SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR="$tmp/run" SBFMDRV_OUTPUT=null ./lexigame -) \
    >"$tmp/game.log" 2>&1 &
lexigame=$!

window=$(timeout 60 xdotool search --sync --pid "$lexigame" --name '^Verbora' 2>/dev/null | head -n1)
[ -n "$window" ] || { cat "$tmp/game.log" >&2; echo "FAIL: no Verbora window appeared" >&2; exit 1; }

failures=0
class=$(xprop -id "$window" WM_CLASS)
[ "$class" = 'WM_CLASS(STRING) = "verbora", "verbora"' ] ||
    { echo "FAIL: window class is: $class" >&2; failures=$((failures + 1)); }
icon=$(xprop -id "$window" _NET_WM_ICON | head -n2)
echo "$icon" | grep -q 'Icon (64 x 64)' ||
    { echo "FAIL: window icon is: $icon" >&2; failures=$((failures + 1)); }

[ "$failures" = 0 ] || exit 1
echo "window identity test passed"
