#!/bin/sh
# The gas tick (bench_core) and the whole saver tick (bench_saver) side by
# side, for 10, 50 and 100 balls on three screens, with their ratio. The two
# are run by turns, one configuration at a time and several rounds, and each
# figure is the median of its rounds, so that the ratios come from the same
# minutes of a shared machine.
#
#   bench/table.sh [BUILD_DIR] [ROUNDS]      (defaults: build, 5)
set -eu

build=${1:-build}
rounds=${2:-5}
core=$build/bench/bench_core
saver=$build/bench/bench_saver
for b in "$core" "$saver"; do
    [ -x "$b" ] || { echo "table.sh: $b is missing (build with Google Benchmark installed)" >&2; exit 2; }
done

out=$(mktemp)
trap 'rm -f "$out"' EXIT INT TERM

# One CSV line per benchmark: name,iterations,real_time,cpu_time,time_unit,...
run() {
    "$@" --benchmark_format=csv --benchmark_min_time=0.5 2>/dev/null | grep '^"BM_' >>"$out"
}

for round in $(seq "$rounds"); do
    for balls in 10 50 100; do
        for screen in 640/h:480 1920/h:1080 3840/h:2160; do
            args="balls:$balls/w:$screen\$"
            run "$core" --benchmark_filter="BM_Tick/$args"
            run "$saver" --benchmark_filter="BM_SaverTick(Copy)?/$args"
        done
    done
done

# Medians of the CPU times in microseconds, then the table.
awk -F, '
    {
        name = $1; gsub(/"/, "", name)
        t = $4; if ($5 == "ns") t /= 1000; else if ($5 == "ms") t *= 1000
        split(name, p, "/"); kind = p[1]
        sub(/^balls:/, "", p[2]); sub(/^w:/, "", p[3]); sub(/^h:/, "", p[4])
        key = kind SUBSEP p[2] SUBSEP p[3] "x" p[4]
        n[key]++; v[key, n[key]] = t
    }
    function median(key,    i, j, m, a, tmp) {
        m = n[key]
        for (i = 1; i <= m; i++) a[i] = v[key, i]
        for (i = 2; i <= m; i++)
            for (j = i; j > 1 && a[j - 1] > a[j]; j--) { tmp = a[j]; a[j] = a[j - 1]; a[j - 1] = tmp }
        return m % 2 ? a[(m + 1) / 2] : (a[m / 2] + a[m / 2 + 1]) / 2
    }
    END {
        print "| balls | screen | gas tick | whole tick | whole / gas | whole tick, copying | copying / gas |"
        print "|---:|---|---:|---:|---:|---:|---:|"
        split("10 50 100", balls, " ")
        split("640x480 1920x1080 3840x2160", screens, " ")
        for (b = 1; b <= 3; b++)
            for (s = 1; s <= 3; s++) {
                g = median("BM_Tick" SUBSEP balls[b] SUBSEP screens[s])
                w = median("BM_SaverTick" SUBSEP balls[b] SUBSEP screens[s])
                c = median("BM_SaverTickCopy" SUBSEP balls[b] SUBSEP screens[s])
                printf "| %d | %s | %.1f µs | %.1f µs | %.2f | %.1f µs | %.2f |\n", balls[b], screens[s], g, w, w / g, c, c / g
            }
    }' "$out"
echo
echo "CPU time per tick, median of $rounds rounds; whole tick: the timer message, the gas, the drawing and the"
echo "changed regions taken as a host that draws into its window takes them; copying: also copied into a surface."
