#!/bin/sh
# Builds the libFuzzer targets with clang into build-fuzz/ (or
# $MOLVANE_FUZZ_BUILD) and runs each of them for SECONDS (default 60), all at
# once, from the committed corpus. New inputs go to build-fuzz/corpus/NAME; an
# input that fails is kept as build-fuzz/artifacts/NAME-crash-... and the
# script fails. Names of targets after SECONDS run only those. "-j N" first,
# or $MOLVANE_JOBS, sets the build's jobs (the machine's cores by default).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${MOLVANE_FUZZ_BUILD:-$root/build-fuzz}
# shellcheck source=scripts/jobs.sh
. "$root/scripts/jobs.sh"
seconds=${1:-60}
[ $# -gt 0 ] && shift
targets=${*:-profile password dialogs extended}

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DMOLVANE_FUZZ=ON -DMOLVANE_TESTS=OFF -DMOLVANE_BENCH=OFF >/dev/null
build_targets=""
for t in $targets; do build_targets="$build_targets --target fuzz_$t"; done
cmake --build "$build" -j"$MOLVANE_JOBS" $build_targets

mkdir -p "$build/artifacts"
pids=""
for t in $targets; do
  mkdir -p "$build/corpus/$t"
  "$build/tests/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=30 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$t-" "$build/corpus/$t" "$root/tests/fuzz/corpus/$t" \
    >"$build/fuzz_$t.log" 2>&1 &
  pids="$pids $!"
done

failed=0
set -- $pids
for t in $targets; do
  if wait "$1"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/fuzz_$t.log")
    echo "fuzz_$t: $runs runs in $seconds s, no failure"
  else
    failed=1
    echo "fuzz_$t FAILED; the end of $build/fuzz_$t.log:"
    tail -n 40 "$build/fuzz_$t.log"
  fi
  shift
done
if [ "$failed" -ne 0 ]; then
  echo "Failing inputs are in $build/artifacts; replay one with $build/tests/fuzz/fuzz_NAME FILE," >&2
  echo "then commit it to tests/fuzz/regressions/NAME/ so that the ordinary tests replay it." >&2
  exit 1
fi
