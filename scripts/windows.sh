#!/bin/sh
# Builds Molvane for 64-bit Windows with Debian's mingw-w64 into
# build-windows/ (or $MOLVANE_WINDOWS_BUILD): molvane.scr, static, with the
# core, the platform, the program and their tests; the installer and the zip
# go under build-windows/dist/. Text comes from the glyph table of the native
# build in build/ (or $MOLVANE_BUILD), made first.
#
# With --test it runs the tests under wine: the core's trajectories bit for
# bit, the platform's and the program's, the Windows twins' and the
# molvane.scr end to end. Wine gets a fresh prefix of this run's own, on an
# Xvfb of its own, both gone at the end. After --test, "-j N" (or
# $MOLVANE_JOBS) sets the jobs (the machine's cores by default); extra
# arguments go to the build's configure.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
native=${MOLVANE_BUILD:-$root/build}
build=${MOLVANE_WINDOWS_BUILD:-$root/build-windows}
run_tests=false
if [ "${1:-}" = --test ]; then
  run_tests=true
  shift
fi
# shellcheck source=scripts/jobs.sh
. "$root/scripts/jobs.sh"
jobs=$MOLVANE_JOBS

"$root/scripts/debian_packages.sh" mingw-w64 googletest nsis zip
MOLVANE_TARGETS="glyph_table_source windows_icon" "$root/scripts/setup.sh"

# Tests are listed when they run (under wine), not when they are built.
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/x86_64-w64-mingw32.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMOLVANE_PORTABLE=ON \
  -DMOLVANE_GLYPH_TABLE="$native/generated/glyph_table.cpp" -DMOLVANE_ICON="$native/generated/molvane.ico" \
  -DCMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE=PRE_TEST "$@" >/dev/null
cmake --build "$build" -j"$jobs"
[ "$run_tests" = true ] || exit 0

"$root/scripts/debian_packages.sh" wine wine64 xvfb xauth
# Wine's start-up belongs here, once, not to each test: a prefix made for
# this run, a wineserver kept alive across the tests, and an X server that
# picked its own free display.
work=$(mktemp -d /tmp/molvane-wine-XXXXXX)
xvfb=""
cleanup() {
  WINEPREFIX="$work/prefix" wineserver -k 2>/dev/null || true
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || { echo "windows.sh: Xvfb did not start" >&2; exit 1; }
DISPLAY=:$(cat "$work/display")
WINEPREFIX="$work/prefix"
WINEDEBUG=-all
# No Mono or Gecko: nothing here needs .NET or a browser engine, and their
# installers would ask.
WINEDLLOVERRIDES="mscoree,mshtml="
export DISPLAY WINEPREFIX WINEDEBUG WINEDLLOVERRIDES
started=$(date +%s)
mkdir "$WINEPREFIX"
wineserver -p
wineboot -i >/dev/null 2>&1
echo "wine prefix ready in $(($(date +%s) - started)) s"

# The million-tick invariant runs are the native build's; the trajectories'
# hashes already say that every tick is the same. On a loaded machine wine
# now and then fails to start a test's process at all (no output, a few
# milliseconds), so a failed test runs once more; the log keeps the first
# failure for a look.
ctest --test-dir "$build" --output-on-failure -j"$jobs" -E '^LongRun\.' --repeat until-pass:2 ${MOLVANE_CTEST_ARGS:-}
