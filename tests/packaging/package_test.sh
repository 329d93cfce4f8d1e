#!/bin/sh
# The Debian package, made the way a release is: the upstream tarball from the
# committed tree (the same bytes from two runs), the source package and the
# binary package built from it (packaging/build-deb --source), lintian on both,
# debian/watch against a copy of the release page, the package installed into
# a scratch root and played there, an upgrade from an older build while the
# installed driver runs, the removal, and the autopkgtest.
#
#   package_test.sh SOURCE-DIRECTORY OUTPUT-DIRECTORY
#
# Exit status 77 (skipped) where dpkg-buildpackage, lintian or git is missing,
# or the source is not a git checkout. The package is built from the committed
# tree (HEAD): uncommitted changes are not in it.
set -u

source=${1:?usage: package_test.sh SOURCE-DIRECTORY OUTPUT-DIRECTORY}
output=${2:?usage: package_test.sh SOURCE-DIRECTORY OUTPUT-DIRECTORY}
for tool in dpkg-buildpackage lintian git; do
    command -v "$tool" >/dev/null 2>&1 || { echo "$tool is missing: skipped"; exit 77; }
done
git -C "$source" rev-parse --verify --quiet HEAD >/dev/null 2>&1 ||
    { echo "$source is not a git checkout: skipped"; exit 77; }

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
stop() {  # stop MESSAGE: a failure after which nothing else can be checked
    printf 'FAIL: %s\n' "$*" >&2
    exit 1
}

rm -rf "$output"
mkdir -p "$output"
output=$(cd "$output" && pwd -P)
# The driver's runtime directories in /tmp: its socket paths must stay within
# 108 bytes, however deep the build directory lies.
run=$(mktemp -d /tmp/verbora-package.XXXXXX) || exit 1
chmod 700 "$run"
started_pids=
cleanup() {
    for pid in $started_pids; do kill "$pid" 2>/dev/null; done
    rm -rf "$run"
}
trap cleanup EXIT
[ -z "$(git -C "$source" status --porcelain --untracked-files=no)" ] ||
    echo "note: the tree has uncommitted changes; the package is built from HEAD"

# --- the upstream tarball ---------------------------------------------------------------------
# A second run from elsewhere, with another umask, time zone and locale.
"$source/packaging/make-orig" "$output/orig-a" >/dev/null || stop "packaging/make-orig"
(cd / && umask 077 && TZ=Pacific/Kiritimati LC_ALL=C.UTF-8 \
    "$source/packaging/make-orig" "$output/orig-b") >/dev/null || stop "packaging/make-orig again"
tarball=$(ls "$output"/orig-a/verbora-*.tar.xz)
check "the upstream tarball is the same from both runs" \
    cmp -s "$tarball" "$output/orig-b/$(basename "$tarball")"
name=$(basename "$tarball" .tar.xz)
tar -tJf "$tarball" | sed -n "s|^$name/||p" | grep -v '/$' | grep . | sort >"$output/tar-files"
git -C "$source" ls-tree -r --name-only HEAD | grep -v '^debian/' | sort >"$output/git-files"
check "the tarball holds every committed file but debian/ ($(diff "$output/git-files" \
    "$output/tar-files" | grep '^[<>]' | head -n 5 | tr '\n' ' '))" \
    cmp -s "$output/git-files" "$output/tar-files"

# --- the source package, and the binary package built from it ---------------------------------
started=$(date +%s)
DEB_BUILD_OPTIONS="parallel=${VERBORA_PACKAGE_JOBS:-2}" \
    "$source/packaging/build-deb" --source "$output/pkg" >"$output/build-deb.out" 2>&1 ||
    { cat "$output/build-deb.out" >&2; stop "packaging/build-deb --source"; }
echo "source and binary packages built in $(($(date +%s) - started)) s"
dsc=$(ls "$output"/pkg/verbora_*.dsc)
deb=$(ls "$output"/pkg/verbora_*_*.deb)
version=$(dpkg-deb -f "$deb" Version)
check "the binary package names the Hershey source it was built with" \
    test "$(dpkg-deb -f "$deb" Built-Using)" = \
    "$(dpkg-query -W -f='${source:Package} (= ${source:Version})' hershey-fonts-data)"

# --- lintian ----------------------------------------------------------------------------------
# Tags the package keeps on purpose are overridden in debian/ with their
# reasons; any error, warning or info left fails.
lintian --fail-on error,warning,info -EvIL +pedantic "$dsc" "$deb" >"$output/lintian.txt" 2>&1
status=$?
grep -v '^running with root privileges' "$output/lintian.txt"
check "lintian finds no error, warning or info on the source or binary package (status $status)" \
    test "$status" = 0

# --- debian/watch -----------------------------------------------------------------------------
# uscan reads the watch file, pointed at a copy of the release page served on
# 127.0.0.1 that lists this release and an older one.
if command -v uscan >/dev/null 2>&1 && command -v python3 >/dev/null 2>&1; then
    site=$output/site/releases
    mkdir -p "$site"
    cp "$tarball" "$site/"
    printf '<html><body><a href="verbora-0.0.1.tar.xz">0.0.1</a>\n<a href="%s">%s</a></body></html>\n' \
        "$name.tar.xz" "$name" >"$site/index.html"
    : >"$output/http.log"
    (cd "$output/site" && exec python3 -u -m http.server --bind 127.0.0.1 0) \
        >"$output/http.log" 2>&1 &
    server=$!
    started_pids="$started_pids $server"
    port=
    for _ in $(seq 50); do
        port=$(sed -n 's/^Serving HTTP on 127\.0\.0\.1 port \([0-9]*\).*/\1/p' "$output/http.log")
        [ -n "$port" ] && break
        sleep 0.1
    done
    sed "s|https://verbora\.example\.org/|http://127.0.0.1:$port/|" "$source/debian/watch" \
        >"$output/watch"
    (cd "$output/pkg/$name" && uscan --watchfile "$output/watch" --package verbora \
        --upstream-version 0 --report --dehs) >"$output/uscan.xml" 2>&1
    kill "$server" 2>/dev/null
    check "uscan finds $name.tar.xz through debian/watch ($(tr -d '\n' <"$output/uscan.xml"))" \
        grep -q "<upstream-url>http://127.0.0.1:$port/releases/$name.tar.xz</upstream-url>" \
        "$output/uscan.xml"
else
    echo "uscan or python3 is missing: debian/watch is not tried"
fi

# --- install, upgrade and removal in a scratch root -------------------------------------------
root=$output/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
: >"$root/var/lib/dpkg/status"
in_root() {  # in_root DPKG-ARGUMENTS...: dpkg on the scratch root, its output in dpkg.log
    dpkg --root="$root" --force-not-root --force-depends --log=/dev/null "$@" \
        >>"$output/dpkg.log" 2>&1
}
installed_version() {
    dpkg-query --admindir="$root/var/lib/dpkg" -W -f='${Status} ${Version}' verbora 2>/dev/null
}
driver=$root/usr/lib/games/verbora/sbfmdrv.com
# The ids of the driver processes running the program file at $driver.
driver_pids() {
    for exe in /proc/[0-9]*/exe; do
        case $(readlink "$exe" 2>/dev/null) in
            "$driver" | "$driver (deleted)") pid=${exe#/proc/}; echo "${pid%/exe}" ;;
        esac
    done
}
start_driver() {
    XDG_RUNTIME_DIR="$run" SBFMDRV_OUTPUT=null "$driver" >"$output/driver.log" 2>&1
    pids=$(driver_pids)
    started_pids="$started_pids $pids"
    [ -n "$pids" ]
}
ended() {  # ended PID...: there are some, and every one has ended within 5 s
    [ $# -gt 0 ] || return 1
    for _ in $(seq 50); do
        alive=
        for pid in "$@"; do kill -0 "$pid" 2>/dev/null && alive=yes; done
        [ -z "$alive" ] && return 0
        sleep 0.1
    done
    return 1
}

# The older build: the same package under a lower version.
older=$output/older
dpkg-deb -R "$deb" "$older" || stop "dpkg-deb -R"
sed -i "s/^Version: .*/Version: ${version%-*}-0/" "$older/DEBIAN/control"
dpkg-deb --root-owner-group -b "$older" "$output/older.deb" >/dev/null || stop "dpkg-deb -b"

in_root -i "$output/older.deb"
check "the older build installs into the scratch root ($(tail -n 3 "$output/dpkg.log"))" \
    test "$(installed_version)" = "install ok installed ${version%-*}-0"

# The installed launcher plays from the scratch root: title, OK, Quit, a key.
mkdir -p "$output/home"
printf 'snap title.png\nclick 320 442\nwait 1\nclick 490 457\nwait 1\nkey x\n' >"$output/quit.txt"
env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_DATA_HOME HOME="$output/home" \
    XDG_RUNTIME_DIR="$run" SBFMDRV_OUTPUT=null VERBORA_SCRIPT="$output/quit.txt" \
    timeout 60 "$root/usr/games/verbora" - >"$output/game.log" 2>&1
status=$?
check "the installed verbora plays and quits with 0 (got $status: $(cat "$output/game.log"))" \
    test "$status" = 0
check "it ran in the player's game directory" test -s "$output/home/.local/share/verbora/title.png"

start_driver || fail "the installed driver loads ($(cat "$output/driver.log"))"
old_pids=$pids
in_root -i "$deb"
check "the upgrade to $version installs ($(tail -n 3 "$output/dpkg.log"))" \
    test "$(installed_version)" = "install ok installed $version"
if ended $old_pids; then
    echo "the driver (process $old_pids) ended when the upgrade replaced its program"
else
    fail "the driver of the older build ends after the upgrade (processes: ${old_pids:-none})"
fi

start_driver || fail "the upgraded driver loads ($(cat "$output/driver.log"))"
new_pids=$pids
dpkg-query --admindir="$root/var/lib/dpkg" -L verbora >"$output/files" 2>/dev/null
in_root -r verbora
check "the package is removed (status: $(installed_version))" \
    test "$(installed_version | cut -d' ' -f3)" != installed
if ended $new_pids; then
    echo "the driver (process $new_pids) ended when the removal took its program"
else
    fail "the driver ends after the removal (processes: ${new_pids:-none})"
fi
left=$(while read -r path; do [ -f "$root$path" ] && echo "$path"; done <"$output/files")
check "the removal leaves none of the package's files (left: $left)" \
    test -s "$output/files" -a -z "$left"

# --- the autopkgtest --------------------------------------------------------------------------
# Run on this machine (the null testbed): it installs the package here, so it
# needs root, and the package is purged again unless it was installed before.
if ! command -v autopkgtest >/dev/null 2>&1; then
    echo "autopkgtest is missing: the autopkgtest is not run"
elif [ "$(id -u)" != 0 ]; then
    echo "not root: the autopkgtest, which installs the package on this machine, is not run"
else
    # One autopkgtest at a time on the machine: another package test's purge
    # must not take the package away from under this one's test.
    (
        command -v flock >/dev/null 2>&1 && flock -w 900 9
        before=$(dpkg-query -W -f='${Status}' verbora 2>/dev/null)
        autopkgtest "$deb" "$dsc" -- null >"$output/autopkgtest.log" 2>&1
        echo $? >"$output/autopkgtest.status"
        case $before in
            *" installed") ;;
            *) apt-get -o DPkg::Lock::Timeout=600 purge -y -qq verbora \
                >>"$output/autopkgtest.log" 2>&1 ;;
        esac
    ) 9>>/tmp/verbora-autopkgtest.lock
    status=$(cat "$output/autopkgtest.status" 2>/dev/null)
    sed -n '/test smoke: \[-/,/test smoke: -*\]/p' "$output/autopkgtest.log"
    check "the autopkgtest passes (status ${status:-none}; see $output/autopkgtest.log)" \
        sh -c 'test "$1" = 0 && grep -q "^smoke  *PASS" "$2"' sh "${status:-none}" \
        "$output/autopkgtest.log"
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "package test passed"
