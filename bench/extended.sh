#!/bin/sh
# The gas in its three forms, by turns: 300 000 ticks of 100 balls on
# 640x480 (the standard set-up of the trajectory test) in the x87's own
# arithmetic, in the software 80-bit type natively, and in WebAssembly under
# node; each time the median of its rounds, each ratio to the x87 the median
# of the rounds' own ratios, so that a ratio compares runs from the same
# seconds of a shared machine.
#
#   bench/extended.sh [ROUNDS]     (default 3; needs build/, build-soft/ and
#                                   build-web/ with test_core_long built, or
#                                   the builds named in X87_BUILD, SOFT_BUILD
#                                   and WEB_BUILD, such as Release builds)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-3}
filter=--gtest_filter='*Standard*'
x87=${X87_BUILD:-$root/build}/tests/core/test_core_long
soft=${SOFT_BUILD:-$root/build-soft}/tests/core/test_core_long
web=${WEB_BUILD:-$root/build-web}/tests/core/test_core_long.js
for f in "$x87" "$soft" "$web"; do
  [ -e "$f" ] || { echo "extended.sh: $f is missing" >&2; exit 2; }
done
export NODE_PATH=/usr/share/nodejs

seconds() {
  start=$(date +%s.%N)
  "$@" "$filter" >/dev/null
  awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { print b - a }'
}

out=$(mktemp)
i=0
while [ "$i" -lt "$rounds" ]; do
  a=$(seconds "$x87")
  b=$(seconds "$soft")
  c=$(seconds node --no-experimental-fetch "$web")
  echo "$a $b $c" >>"$out"
  i=$((i + 1))
done
awk -f "$root/bench/median.awk" -f - "$out" <<'AWK'
  { x87[NR] = $1; soft[NR] = $2; web[NR] = $3; rsoft[NR] = $2 / $1; rweb[NR] = $3 / $1 }
  END {
    a = median(x87, NR); b = median(soft, NR); c = median(web, NR)
    printf "%-34s %8s %9s %7s\n", "300 000 ticks, 100 balls, 640x480", "s", "us/tick", "x87 x"
    printf "%-34s %8.2f %9.1f %7s\n", "x87, native", a, a * 1e6 / 300000, "1"
    printf "%-34s %8.2f %9.1f %7.2f\n", "software type, native", b, b * 1e6 / 300000, median(rsoft, NR)
    printf "%-34s %8.2f %9.1f %7.2f\n", "software type, WebAssembly (node)", c, c * 1e6 / 300000, median(rweb, NR)
  }
AWK
rm -f "$out"
