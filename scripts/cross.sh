#!/bin/sh
# Builds the core, the platform, the program and the headless host for 64-bit
# ARM with Debian's cross compiler into build-aarch64/ (or
# $MOLVANE_CROSS_BUILD) and runs their tests under qemu-user, the 300 000-tick
# trajectories among them: the same hashes as on the x87. Text comes from
# the glyph table of the native build in build/ (or $MOLVANE_BUILD), made
# first. "-j N" first, or $MOLVANE_JOBS, sets the jobs (the machine's cores by
# default); extra arguments go to the cross build's configure.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
native=${MOLVANE_BUILD:-$root/build}
cross=${MOLVANE_CROSS_BUILD:-$root/build-aarch64}
# shellcheck source=scripts/jobs.sh
. "$root/scripts/jobs.sh"

# The cross compiler and the emulator that runs its programs here.
"$root/scripts/debian_packages.sh" g++-aarch64-linux-gnu qemu-user googletest
MOLVANE_TARGETS=glyph_table_source "$root/scripts/setup.sh"

cmake -S "$root" -B "$cross" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/aarch64-linux-gnu.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMOLVANE_PORTABLE=ON \
  -DMOLVANE_GLYPH_TABLE="$native/generated/glyph_table.cpp" "$@" >/dev/null
cmake --build "$cross" -j"$MOLVANE_JOBS"
# The million-tick invariant runs take six minutes each under the emulator;
# the trajectories' hashes already say that every tick is the x87's.
# shellcheck disable=SC2086 # the words of the narrowing, as written
ctest --test-dir "$cross" --output-on-failure -j"$MOLVANE_JOBS" -E '^LongRun(Field)?\.' ${MOLVANE_CTEST_ARGS:-}
