#!/bin/sh
# Installs the build into a temporary prefix, checks the installed tree, and
# starts the game through the launcher from a player's own game directory.
#
#   install_test.sh BUILD-DIRECTORY [CMAKE]
set -u

build=${1:?usage: install_test.sh BUILD-DIRECTORY [CMAKE]}
cmake=${2:-cmake}
tmp=$(mktemp -d "${TMPDIR:-/tmp}/verbora-install.XXXXXX") || exit 1
# The driver's runtime directories hold its sockets, whose paths must stay
# short (108 bytes): in /tmp, whatever TMPDIR says.
run=$(mktemp -d /tmp/verbora-run.XXXXXX) || exit 1
info_run=$run/info
# A driver that a faulty --help loaded must not outlive the test.
cleanup() {
    if [ -x "$tmp/empty/sbfmdrv.com" ]; then
        XDG_RUNTIME_DIR="$info_run" "$tmp/empty/sbfmdrv.com" /u >/dev/null 2>&1
    fi
    rm -rf "$tmp" "$run"
}
trap cleanup EXIT

failures=0
fail() {
    printf 'FAIL: %s\n' "$*" >&2
    failures=$((failures + 1))
}
differ() { ! cmp -s "$1" "$2"; }
check() {  # check DESCRIPTION COMMAND...
    description=$1
    shift
    "$@" || fail "$description"
}

install_into() {
    "$cmake" --install "$build" --prefix "$1" >"$tmp/install.log" 2>&1 ||
        { cat "$tmp/install.log" >&2; echo "FAIL: cmake --install $1" >&2; exit 1; }
}

programs="lexigame drvload drvunload verbora-words sbfmdrv.com"
data="f3.001 f41.001 f42.001 f43.001 f44.001 f45.001 f5.001 f6.001
      neon2.pic voc0.pic voc1.pic cross.pcx voc1.cmf voc2.cmf voc3.cmf"

# Width and height of a PNG file, from its IHDR chunk.
png_size() {
    od -An -tx1 -j12 -N12 "$1" | tr -d ' \n' | {
        read -r chunk
        [ "${chunk%%????????????????}" = 49484452 ] || { echo "not-png"; return; }
        printf '%dx%d\n' "0x$(echo "$chunk" | cut -c9-16)" "0x$(echo "$chunk" | cut -c17-24)"
    }
}

# --- the installed tree: Debian's games layout ------------------------------------------------
prefix=$tmp/prefix
install_into "$prefix"
lib=$prefix/lib/games/verbora
id=org.verbora.Verbora

check "games/verbora is an executable script" test -x "$prefix/games/verbora"
check "games/verbora starts with #!/bin/sh" sh -c 'head -n1 "$1" | grep -qx "#!/bin/sh"' sh "$prefix/games/verbora"
for p in $programs; do
    check "lib/games/verbora/$p is executable" test -x "$lib/$p"
    check "no generic $p on PATH" test ! -e "$prefix/bin/$p" -a ! -e "$prefix/games/$p"
done
for f in $data; do
    check "share/games/verbora/$f is installed" test -s "$prefix/share/games/verbora/$f"
    check "share/games/verbora/$f is the built file" cmp -s "$prefix/share/games/verbora/$f" "$build/game/$f"
done
desktop=$prefix/share/applications/$id.desktop
check "desktop entry runs verbora" grep -qx 'Exec=verbora' "$desktop"
check "desktop entry names the icon" grep -qx "Icon=$id" "$desktop"
check "desktop entry names the window class" grep -qx 'StartupWMClass=verbora' "$desktop"
check "metainfo names the desktop entry" \
    grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$prefix/share/metainfo/$id.metainfo.xml"
for size in 16 22 24 32 48 64 128 256; do
    icon=$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png
    check "icon ${size}x${size} is a PNG of that size" test "$(png_size "$icon")" = "${size}x${size}"
done
# The scalable icon is the same picture: drawn at 64 px it matches the 64 px
# PNG (a mirrored or other picture scores below 15 dB).
svg=$prefix/share/icons/hicolor/scalable/apps/$id.svg
check "the scalable icon is an SVG" grep -q '<svg xmlns="http://www.w3.org/2000/svg"' "$svg"
if command -v rsvg-convert >/dev/null 2>&1 && command -v pnmpsnr >/dev/null 2>&1; then
    rsvg-convert -w 64 -h 64 "$svg" -o "$tmp/svg64.png" &&
        pngtopnm -mix -background black "$tmp/svg64.png" >"$tmp/svg64.ppm" &&
        pngtopnm -mix -background black "$prefix/share/icons/hicolor/64x64/apps/$id.png" \
            >"$tmp/png64.ppm"
    psnr=$(pnmpsnr -machine "$tmp/svg64.ppm" "$tmp/png64.ppm" 2>/dev/null | awk '{ print $1 }')
    check "the scalable icon drawn at 64 px matches the 64 px PNG (PSNR ${psnr:-none} dB)" \
        awk -v p="${psnr:-0}" 'BEGIN { exit !(p >= 25) }'
else
    echo "rsvg-convert or netpbm is missing: the scalable icon's picture is not compared"
fi
for page in verbora lexigame drvload drvunload verbora-words sbfmdrv.com; do
    file=$prefix/share/man/man6/$page.6.gz
    check "manual page $page.6 is valid gzip" gzip -t "$file"
    check "manual page $page.6 is a page of its own" sh -c 'gzip -dc "$1" | grep -q "^\.TH "' sh "$file"
done
for doc in playing.md word-lists.md NOTICE-hershey.txt LICENSE screenshots/menu.png; do
    check "doc $doc is installed" test -s "$prefix/share/doc/verbora/$doc"
done

# --- --help and --version: answered before anything else --------------------------------------
# No HOME, no display and no game files: only the answer can give status 0.
mkdir -p "$tmp/empty" "$info_run"
chmod 700 "$info_run"
cp "$lib/sbfmdrv.com" "$tmp/empty/"
for program in "$prefix/games/verbora" "$lib/lexigame" "$lib/drvload" "$lib/drvunload" \
    "$lib/verbora-words" "$lib/sbfmdrv.com"; do
    name=${program##*/}
    for word in --help --version; do
        (cd "$tmp/empty" && env -u HOME -u DISPLAY -u WAYLAND_DISPLAY -u XDG_DATA_HOME \
            XDG_RUNTIME_DIR="$info_run" SBFMDRV_OUTPUT=null \
            timeout 20 "$program" "$word" >"$tmp/info.out" 2>"$tmp/info.err")
        status=$?
        check "$name $word ends with 0 (got $status: $(cat "$tmp/info.err"))" test "$status" = 0
        check "$name $word writes nothing on standard error" test ! -s "$tmp/info.err"
        case $word in
            --help) check "$name --help prints a usage" grep -q "^Usage: $name" "$tmp/info.out" ;;
            --version) check "$name --version prints the version" \
                grep -qx "$name (Verbora) [0-9][0-9.]*" "$tmp/info.out" ;;
        esac
    done
done
check "no driver was loaded and no game file made by --help or --version" \
    test -z "$(ls -A "$info_run")" -a "$(ls -A "$tmp/empty")" = sbfmdrv.com

# --- the launcher -----------------------------------------------------------------------------
mkdir -p "$tmp/home"
chmod 700 "$run"
# Nothing of the caller's environment may leak in: no display, no player directory.
run_verbora() {  # run_verbora SCRIPT LAUNCHER [WORDS...]
    script=$1 launcher=$2
    shift 2
    env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_DATA_HOME -u Sound -u VERBORA_MOUSE \
        -u VERBORA_SOUND_LOG -u VERBORA_SCALE -u VERBORA_FULLSCREEN HOME="$tmp/home" \
        XDG_RUNTIME_DIR="$run" SBFMDRV_OUTPUT=null VERBORA_SEED=7 \
        VERBORA_SCRIPT="$script" ${xdg:+XDG_DATA_HOME="$xdg"} \
        timeout 60 "$launcher" "$@" >"$tmp/out.log" 2>&1
}

# Title, OK, Quit, a key: exit 0. A snapshot with a relative name lands in the
# program's current directory.
cat >"$tmp/quit.txt" <<EOF
snap first.png
click 320 442
wait 1
click 490 457
wait 1
key x
EOF

game=$tmp/home/.local/share/verbora
xdg=
# "-" refuses the music, so the game goes straight to the title; the other
# words must reach the game untouched (no globbing, no evaluation).
run_verbora "$tmp/quit.txt" "$prefix/games/verbora" - '$(touch pwned)' '*' "a b"
status=$?
check "verbora - ... ends with exit status 0 (got $status: $(cat "$tmp/out.log"))" test "$status" = 0
check "the game ran in ~/.local/share/verbora" test -s "$game/first.png"
check "the first start puts an empty xvoc.ini in the game directory" \
    test -f "$game/xvoc.ini" -a ! -s "$game/xvoc.ini"
# A board game for three, quit: the number of players lasts in that file.
cat >"$tmp/board.txt" <<EOF
click 320 442
wait 1
click 100 420
wait 1
key 3
wait 1
key q
key y
wait 1
click 490 457
wait 1
key x
EOF
run_verbora "$tmp/board.txt" "$prefix/games/verbora" -
check "a board game keeps its settings in that xvoc.ini ($(cat "$game/xvoc.ini"))" \
    grep -qx 'players = 3' "$game/xvoc.ini"
check "the command-line words were not evaluated" test ! -e "$game/pwned" -a ! -e "$tmp/home/pwned"
for f in $programs; do
    check "game dir links $f to the install" \
        test "$(readlink "$game/$f")" = "$(cd "$lib" && pwd -P)/$f"
done
for f in $data; do
    check "game dir links $f to the install" \
        test "$(readlink "$game/$f")" = "$(cd "$prefix/share/games/verbora" && pwd -P)/$f"
done
refused=$tmp/refused.png
cp "$game/first.png" "$refused"

# Without "-" the game asks about the music first: the first screen differs.
run_verbora "$tmp/quit.txt" "$prefix/games/verbora"
check "verbora without words asks first, so the script runs out (status $?)" \
    grep -q 'script: out of input' "$tmp/out.log"
check "the command-line words changed what the game did" differ "$game/first.png" "$refused"

# The player's files stay; links to a vanished or other install are brought up to date.
printf 'mine\r\n' >"$game/xvoc.ini"
rm "$game/f5.001"
printf 'own word list\r\n' >"$game/f5.001"
ln -sfn "$tmp/gone/verbora/old.001" "$game/old.001"
ln -sfn "$tmp/home/elsewhere" "$game/f3.001"
prefix2=$tmp/moved
install_into "$prefix2"
mkdir -p "$tmp/path"
ln -s "$prefix2/games/verbora" "$tmp/path/verbora"  # started through a link on PATH
(PATH="$tmp/path:$PATH" && run_verbora "$tmp/quit.txt" verbora -)
status=$?
check "verbora through a link on PATH ends with 0 (got $status: $(cat "$tmp/out.log"))" test "$status" = 0
check "xvoc.ini of the player is kept" test "$(cat "$game/xvoc.ini")" = "$(printf 'mine\r')"
check "the player's own word list is kept" test ! -L "$game/f5.001"
check "a link into a vanished install is removed" test ! -L "$game/old.001"
check "a changed link is put back" \
    test "$(readlink "$game/f3.001")" = "$(cd "$prefix2/share/games/verbora" && pwd -P)/f3.001"
check "links follow the new install" \
    test "$(readlink "$game/lexigame")" = "$(cd "$prefix2/lib/games/verbora" && pwd -P)/lexigame"
rm "$game/xvoc.ini"
run_verbora "$tmp/quit.txt" "$prefix2/games/verbora" -
check "a deleted xvoc.ini is not made again" test ! -e "$game/xvoc.ini"

# An install into ~/.local keeps its data apart from the player's directory.
install_into "$tmp/home/.local"
run_verbora "$tmp/quit.txt" "$tmp/home/.local/games/verbora" -
status=$?
check "verbora from ~/.local ends with 0 (got $status: $(cat "$tmp/out.log"))" test "$status" = 0
check "the player's directory links the data of ~/.local" \
    test "$(readlink "$game/f6.001")" = "$(cd "$tmp/home/.local/share/games/verbora" && pwd -P)/f6.001"

# XDG_DATA_HOME, when absolute, holds the game directory.
xdg=$tmp/xdg
run_verbora "$tmp/quit.txt" "$prefix/games/verbora" -
check "with XDG_DATA_HOME the game runs in \$XDG_DATA_HOME/verbora" test -s "$xdg/verbora/first.png"
check "the first start there puts an xvoc.ini in \$XDG_DATA_HOME/verbora" test -f "$xdg/verbora/xvoc.ini"
xdg=relative/data
rm -f "$game/first.png"
(cd "$tmp" && run_verbora "$tmp/quit.txt" "$prefix/games/verbora" -)
check "a relative XDG_DATA_HOME is ignored" test -s "$game/first.png" -a ! -e "$tmp/relative"
xdg=

# No HOME and no XDG_DATA_HOME: a clear message, no game.
env -u HOME -u XDG_DATA_HOME "$prefix/games/verbora" >"$tmp/out.log" 2>&1
status=$?
check "without HOME the launcher fails (status $status)" test "$status" = 1
check "without HOME the launcher says why" grep -q 'HOME is not set' "$tmp/out.log"

# drvunload in the player's game directory finds sbfmdrv.com there and lets it answer.
env -u Sound XDG_RUNTIME_DIR="$run" PATH=/usr/bin:/bin \
    sh -c 'cd "$1" && ./drvunload' sh "$game" >"$tmp/out.log" 2>&1
status=$?
check "drvunload ends with 0 (got $status)" test "$status" = 0
check "drvunload ran the driver program (got: $(cat "$tmp/out.log"))" \
    grep -q 'FM music driver is not loaded' "$tmp/out.log"

# A list of one's own, made by verbora-words in the game directory, takes the
# place of the link to the installed list; the launcher keeps it, and once
# deleted the installed list is linked again.
installed_f6=$(cd "$tmp/home/.local/share/games/verbora" && pwd -P)/f6.001
: >"$tmp/week.txt"
for n in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30; do
    printf 'word%02d\tClue %d of the week\n' "$n" "$n" >>"$tmp/week.txt"
done
(cd "$game" && ./verbora-words make "$tmp/week.txt" f6.001) >"$tmp/out.log" 2>&1
status=$?
check "verbora-words make in the game directory ends with 0 (got $status: $(cat "$tmp/out.log"))" \
    test "$status" = 0
check "the made list is a file of the player's, not a link" test -f "$game/f6.001" -a ! -L "$game/f6.001"
check "the installed list is untouched" cmp -s "$installed_f6" "$build/game/f6.001"
(cd "$game" && ./verbora-words check f6.001) >"$tmp/out.log" 2>&1
check "verbora-words check has nothing to report on it ($(cat "$tmp/out.log"))" \
    grep -qx 'f6.001: nothing to report ("6 letter words")' "$tmp/out.log"
cp "$game/f6.001" "$tmp/made.001"
run_verbora "$tmp/quit.txt" "$tmp/home/.local/games/verbora" -
check "the launcher keeps the made list" cmp -s "$game/f6.001" "$tmp/made.001"
check "the made list is still no link" test ! -L "$game/f6.001"
rm "$game/f6.001"
run_verbora "$tmp/quit.txt" "$tmp/home/.local/games/verbora" -
check "a deleted own list gives the installed one back" test "$(readlink "$game/f6.001")" = "$installed_f6"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "install test passed"
