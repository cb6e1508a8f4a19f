#!/bin/sh
# Sets Molvane up, builds it optimised and runs the soak: ten million ticks of
# the whole saver on the virtual clock (about seven minutes on one core).
# "-j N" first, or $MOLVANE_JOBS, sets the build's jobs (the machine's cores
# by default); the other arguments go to cmake's configure.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${MOLVANE_BUILD:-$root/build}
# shellcheck source=scripts/jobs.sh
. "$root/scripts/jobs.sh"
MOLVANE_TARGETS="test_soak" "$root/scripts/setup.sh" "$@"
# shellcheck disable=SC2086 # the words of the narrowing, as written
ctest --test-dir "$build" --output-on-failure -L soak --no-tests=error ${MOLVANE_CTEST_ARGS:-}
