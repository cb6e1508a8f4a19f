#!/bin/bash
# molvane.scr under wine beside the native X11 front end, in one run on one
# Xvfb at 1920x1080x24 with 100 balls and a 10 ms step: how long `/s` takes
# to its first frame once wine's prefix exists (the median of RUNS starts),
# and the CPU share of the saver, of the X server and, under wine, of the
# wineserver, over SECONDS after a warm-up. The two savers take turns,
# round after round; each share is the median of its rounds.
#
#   bench/windows.sh [BUILD_DIR] [WINDOWS_BUILD_DIR] [SECONDS] [ROUNDS] [RUNS]
#       (defaults: build, build-windows, 12, 3, 7)
#
# Both builds must exist (scripts/setup.sh, scripts/windows.sh).
set -euo pipefail
here=$(dirname "$0")

build=${1:-build}
wbuild=${2:-build-windows}
seconds=${3:-12}
rounds=${4:-3}
runs=${5:-7}
warmup=3
molvane=$build/host/molvane
scr=$wbuild/host/win32/molvane.scr
first_frame=$wbuild/tests/win32/scr_first_frame.exe
for p in "$molvane" "$scr" "$first_frame"; do
    [ -e "$p" ] || { echo "windows.sh: $p is missing; build first" >&2; exit 2; }
done

tmp=$(mktemp -d /tmp/molvane-bench-XXXXXX)
xvfb=
wineserver_pid=
program=
cleanup() {
    [ -n "$program" ] && kill "$program" 2>/dev/null && wait "$program" 2>/dev/null
    [ -n "$wineserver_pid" ] && { WINEPREFIX="$tmp/prefix" wineserver -k 2>/dev/null || true; }
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

mkfifo "$tmp/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$tmp/display" 2>/dev/null &
xvfb=$!
read -r display <"$tmp/display"
export DISPLAY=:$display WINEPREFIX=$tmp/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir "$WINEPREFIX"
# The wineserver in the foreground of a process of ours, so that its CPU
# can be read; -p keeps it for the whole run.
wineserver -f -p &
wineserver_pid=$!
started=$(date +%s.%N)
wineboot -i >/dev/null 2>&1
prefix_s=$(awk -v a="$started" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }')

printf '[ScreenSaver.Molvane]\r\nNumberOfBalls=100\r\nTimerInteval=10\r\n' >"$tmp/control.ini"
windir=$(winepath -w "$tmp")

wine "$first_frame" "$runs" "$windir" 2>/dev/null | tr -d '\r' >"$tmp/first"

# shellcheck source=bench/proc.sh
. "$here/proc.sh"

# measure NAME COMMAND...: "NAME saver x wineserver" in per cent of one core.
measure() {
    local name=$1
    start_warm "$warmup" "$@"
    local p0 x0 w0 t0 p1 x1 w1 t1
    p0=$(cpu_ns "$program") x0=$(cpu_ns "$xvfb") w0=$(cpu_ns "$wineserver_pid") t0=$(now)
    sleep "$seconds"
    p1=$(cpu_ns "$program") x1=$(cpu_ns "$xvfb") w1=$(cpu_ns "$wineserver_pid") t1=$(now)
    # A saver that ended meanwhile (under wine a pointer wine had not seen
    # move can end one) would count as an idle one.
    kill -0 "$program" 2>/dev/null || { echo "windows.sh: $name ended while it was measured" >&2; exit 1; }
    kill "$program"
    wait "$program" 2>/dev/null || true
    program=
    awk -v n="$name" -v p=$((p1 - p0)) -v x=$((x1 - x0)) -v w=$((w1 - w0)) -v t="$t1 $t0" 'BEGIN {
        split(t, s, " "); wall = s[1] - s[2]
        printf "%s %.2f %.2f %.2f\n", n, p / 1e7 / wall, x / 1e7 / wall, w / 1e7 / wall }'
}

for _ in $(seq "$rounds"); do
    XDG_RUNTIME_DIR=$tmp measure molvane "$molvane" --windir "$tmp" /s
    # The wine launcher execs the loader, so the process started is the saver's.
    MOLVANE_WINDIR=$windir measure scr wine "$scr" /s
done >"$tmp/shares"

awk -v prefix="$prefix_s" -v runs="$runs" -f "$here/median.awk" -f - "$tmp/first" <<'AWK'
    { w[NR] = $2; f[NR] = $4 }
    END {
        printf "A fresh wine prefix: %s s. `molvane.scr /s` from its start, the median of %d starts:\n", prefix, NR
        printf "its window after %d ms, its first frame on the screen after %d ms.\n\n", median(w, NR), median(f, NR)
    }
AWK
awk -v seconds="$seconds" -v warmup="$warmup" -v rounds="$rounds" -f "$here/median.awk" -f - "$tmp/shares" <<'AWK'
    { r = int((NR - 1) / 2) + 1; k = (NR - 1) % 2 + 1; s[k, r] = $2; x[k, r] = $3; w[k, r] = $4 }
    END {
        label[1] = "`molvane /s` (X11, native)"; label[2] = "`molvane.scr /s` (wine)"
        print "| program | saver | X server | wineserver | together |"
        print "|---|---:|---:|---:|---:|"
        for (k = 1; k <= 2; k++) {
            for (r = 1; r <= rounds; r++) {
                a[r] = s[k, r]; b[r] = x[k, r]; c[r] = (k == 2 ? w[k, r] : 0)
                t[r] = a[r] + b[r] + c[r]; tot[k, r] = t[r]
            }
            printf "| %s | %.2f %% | %.2f %% | %s | %.2f %% |\n", label[k], median(a, rounds), median(b, rounds),
                k == 2 ? sprintf("%.2f %%", median(c, rounds)) : "-", median(t, rounds)
        }
        for (r = 1; r <= rounds; r++) q[r] = tot[2, r] / tot[1, r]
        printf "\nwine's saver against the native one: %.2f (the median of the rounds' own ratios)\n", median(q, rounds)
        printf "CPU time over wall time, per cent of one core; %d s each after %d s of warm-up, %d alternating rounds,\n", seconds, warmup, rounds
        print "medians; one Xvfb 1920x1080x24, 100 balls, a 10 ms step."
    }
AWK
