#!/bin/sh
# Sets Molvane up, builds everything and runs every test.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${MOLVANE_BUILD:-$root/build}
MOLVANE_TARGETS="" "$root/scripts/setup.sh" "$@"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
