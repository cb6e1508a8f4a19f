#!/bin/sh
# The gas tick (bench_core) and the whole saver tick (bench_saver) side by
# side, for 10, 50 and 100 balls on three screens, with their ratio. The two
# are run by turns, one configuration at a time and several rounds; each time
# is the median of its rounds, each ratio the median of the rounds' own
# ratios, so that a ratio compares runs from the same seconds of a shared
# machine.
#
#   bench/table.sh [BUILD_DIR] [ROUNDS]      (defaults: build, 7)
set -eu
here=$(dirname "$0")

build=${1:-build}
rounds=${2:-7}
core=$build/bench/bench_core
saver=$build/bench/bench_saver
for b in "$core" "$saver"; do
    [ -x "$b" ] || { echo "table.sh: $b is missing (build with Google Benchmark installed)" >&2; exit 2; }
done

out=$(mktemp)
trap 'rm -f "$out"' EXIT INT TERM

# One CSV line per benchmark, after the round: round,name,iterations,real_time,cpu_time,time_unit,...
run() {
    "$@" --benchmark_format=csv --benchmark_min_time=0.3 2>/dev/null | grep '^"BM_' | sed "s/^/$round,/" >>"$out"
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

# Medians of the CPU times in microseconds and of the ratios, then the table.
awk -F, -f "$here/median.awk" -f - "$out" <<'AWK'
    {
        name = $2; gsub(/"/, "", name)
        t = $5; if ($6 == "ns") t /= 1000; else if ($6 == "ms") t *= 1000
        split(name, p, "/")
        sub(/^balls:/, "", p[2]); sub(/^w:/, "", p[3]); sub(/^h:/, "", p[4])
        key = p[2] SUBSEP p[3] "x" p[4]
        time[p[1], key, $1] = t
        rounds[$1] = 1
    }
    # The median over the rounds of time[kind] (over time[base] when base is given).
    function over_rounds(kind, key, base,    r, m, a) {
        m = 0
        for (r in rounds)
            if ((kind, key, r) in time && (base == "" || (base, key, r) in time))
                a[++m] = base == "" ? time[kind, key, r] : time[kind, key, r] / time[base, key, r]
        return m ? median(a, m) : 0
    }
    END {
        print "| balls | screen | gas tick | whole tick | whole / gas | whole tick, copying | copying / gas |"
        print "|---:|---|---:|---:|---:|---:|---:|"
        split("10 50 100", balls, " ")
        split("640x480 1920x1080 3840x2160", screens, " ")
        for (b = 1; b <= 3; b++)
            for (s = 1; s <= 3; s++) {
                key = balls[b] SUBSEP screens[s]
                printf "| %d | %s | %.1f µs | %.1f µs | %.2f | %.1f µs | %.2f |\n", balls[b], screens[s],
                    over_rounds("BM_Tick", key), over_rounds("BM_SaverTick", key),
                    over_rounds("BM_SaverTick", key, "BM_Tick"), over_rounds("BM_SaverTickCopy", key),
                    over_rounds("BM_SaverTickCopy", key, "BM_Tick")
            }
    }
AWK
echo
echo "CPU time per tick, medians of $rounds rounds; whole tick: the timer message, the gas, the drawing and the"
echo "changed regions taken as a host that draws into its window takes them; copying: also copied into a surface."
