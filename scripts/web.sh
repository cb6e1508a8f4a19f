#!/bin/sh
# Builds Molvane for the web with Debian's Emscripten into build-web/ (or
# $MOLVANE_WEB_BUILD): the page in build-web/web/ (index.html, page.js,
# molvane.js and molvane.wasm, sw.js, manifest.json and the icons, to be
# served as static files), and the core, platform, program and headless host
# with their tests, drawing text from the glyph table and taking the icons of
# the native build in build/ (or $MOLVANE_BUILD), made first. With --test it then runs those tests under node, the 300 000-tick
# trajectories among them, and the page's own in Debian's chromium, headless.
# "-j N" after --test, or $MOLVANE_JOBS, sets the jobs (the machine's cores by
# default); extra arguments go to the web build's configure.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
native=${MOLVANE_BUILD:-$root/build}
web=${MOLVANE_WEB_BUILD:-$root/build-web}
test=0
if [ "${1:-}" = "--test" ]; then
  test=1
  shift
fi
# shellcheck source=scripts/jobs.sh
. "$root/scripts/jobs.sh"

# Emscripten with the optimiser it runs and the parser its tools load;
# Debian's own cache of Emscripten's libraries is used as it is.
"$root/scripts/debian_packages.sh" emscripten binaryen node-acorn nodejs googletest
export NODE_PATH=/usr/share/nodejs
# The page's tests compare it with the program run natively.
targets="glyph_table_source molvane_icons"
[ "$test" -eq 0 ] || targets="$targets web_reference"
MOLVANE_TARGETS=$targets "$root/scripts/setup.sh"

# Node's own fetch would take the .wasm file's path for a URL.
node="$(command -v node);--no-experimental-fetch"
emcmake cmake -S "$root" -B "$web" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMOLVANE_PORTABLE=ON \
  -DMOLVANE_GLYPH_TABLE="$native/generated/glyph_table.cpp" \
  -DMOLVANE_ICON_FOLDER="$native/dist/icons" "-DCMAKE_CROSSCOMPILING_EMULATOR=$node" "$@" >/dev/null
cmake --build "$web" -j"$MOLVANE_JOBS"

[ "$test" -eq 1 ] || exit 0
# Left out under node: what needs processes (fork), resource limits, the
# kernel's list of mappings or a captured standard error, none of which node
# gives a WebAssembly program; files owned by other users, which node's file
# system does not keep (the planted links' rows); and the million-tick invariant runs, whose
# every tick the trajectories' hashes check already.
skip='^LongRun(Field)?\.|^ScreenMemorySize\.HoldsWhatWasAsked|^ScreenMemoryInAHostsBuffer\.|^ProfileWrite\.(RefusesWhatWouldBreak|FolderThatCannotBeMade|FullDisk|TwoWriters)|^KilledSave\.|^BrokenOrOddFile\.|^ConfigureTest\.AFailedWrite|^ChangeFailedWrite\.|^ProfileThroughALink\..*/(AnotherUser|TheFolderOwner|OurOwnLinkToAnotherUser)'
# shellcheck disable=SC2086 # the words of the narrowing, as written
ctest --test-dir "$web" --output-on-failure -j"$MOLVANE_JOBS" -E "$skip" ${MOLVANE_CTEST_ARGS:-}

# The browser, and a WebSocket for node before 22 to speak to it.
"$root/scripts/debian_packages.sh" chromium node-ws
node --no-warnings "$root/tests/web/page_test.mjs" "$web/web" "$native/tests/web/web_reference"
