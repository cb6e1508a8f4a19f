#!/bin/sh
# Sets Molvane up, builds it optimised and runs the soak: ten million ticks of
# the whole saver on the virtual clock (about seven minutes on one core).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${MOLVANE_BUILD:-$root/build}
MOLVANE_TARGETS="test_soak" "$root/scripts/setup.sh" "$@"
ctest --test-dir "$build" --output-on-failure -L soak --no-tests=error ${MOLVANE_CTEST_ARGS:-}
