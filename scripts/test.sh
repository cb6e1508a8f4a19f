#!/bin/sh
# Sets Molvane up with what its tests need, builds everything and runs every
# test but the soak, which scripts/soak.sh runs, and those labelled "long"
# (the trajectories to 300 000 ticks, the million-tick energy run, an install
# from a build of its own), which .ci/run runs. "-j N" first, or
# $MOLVANE_JOBS, sets how many jobs build and test at once (the machine's
# cores by default); the other arguments go to cmake's configure.
# $MOLVANE_CTEST_ARGS narrows the run further (for example "-L core").
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${MOLVANE_BUILD:-$root/build}
# shellcheck source=scripts/jobs.sh
. "$root/scripts/jobs.sh"
MOLVANE_SETUP=test MOLVANE_TARGETS="" "$root/scripts/setup.sh" "$@"
# Three slots a job: a test that computes takes three of them (a job), an
# end-to-end test, which mostly waits for its servers, takes one
# (tests/CMakeLists.txt).
# shellcheck disable=SC2086 # the words of the narrowing, as written
ctest --test-dir "$build" --output-on-failure -j"$((3 * MOLVANE_JOBS))" -LE 'soak|long' ${MOLVANE_CTEST_ARGS:-}
