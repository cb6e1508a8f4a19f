#!/bin/sh
# Sets Molvane up, builds everything and runs every test.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${MOLVANE_BUILD:-$root/build}
MOLVANE_TARGETS="" "$root/scripts/setup.sh" "$@"
# $MOLVANE_CTEST_ARGS narrows the run, for example "-LE soak" to leave out
# the ten-million-tick soak (about ten minutes).
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" ${MOLVANE_CTEST_ARGS:-}
