#!/bin/sh
# Sets Molvane up, builds everything and runs every test but the soak, which
# scripts/soak.sh runs, and those labelled "long" (the trajectories to 300 000
# ticks, an install from a build of its own), which .ci/run runs. Extra
# arguments go to cmake's configure; $MOLVANE_CTEST_ARGS narrows the run
# further (for example "-L core").
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${MOLVANE_BUILD:-$root/build}
MOLVANE_TARGETS="" "$root/scripts/setup.sh" "$@"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" -LE 'soak|long' ${MOLVANE_CTEST_ARGS:-}
