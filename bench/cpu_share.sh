#!/bin/bash
# The CPU share of the running saver and of the X server that shows it, next
# to the fair floor (bench/fair_floor: the project's own gas on a bare X11
# loop, drawn every tick, one box per ball a frame), to the plain floor
# (bench/floor: no gas, 200 squares a frame) and to xscreensaver's
# fluidballs drawing the same gas with and without its double buffer, all in
# one run on one Xvfb: balls of 11 pixels, no gravity, elastic. Each program
# gets a warm-up, then its CPU time and the X server's are taken
# from /proc over the measured seconds, with its wakes (voluntary context
# switches of all its threads) and its resident memory at the end.
# The programs take turns, round after round; each figure is the median of
# its rounds and each ratio the median of the rounds' own ratios, with the
# smallest and largest of them to show how much the machine moved.
#
#   bench/cpu_share.sh [BUILD_DIR] [SECONDS] [ROUNDS]      (defaults: build, 12, 7)
#
# The environment sets up the run: SCREEN (1920x1080), BALLS (100), INTERVAL
# (10 ms), SCALE (auto: what the saver picks for the screen; or 1 to 8, for
# the saver and the fair floor alike), PROGRAMS (the names measured, in
# order, from: molvane fair_floor floor fluidballs fluidballs-no-db other;
# default all but other), and OTHER (another build's molvane, measured as
# "other" to compare two builds in one run).
#
# Installs xscreensaver-data-extra (fluidballs) when it is missing.
set -euo pipefail
here=$(dirname "$0")

build=${1:-build}
seconds=${2:-12}
rounds=${3:-7}
warmup=3
screen=${SCREEN:-1920x1080}
balls=${BALLS:-100}
interval=${INTERVAL:-10}
scale=${SCALE:-auto}
programs=${PROGRAMS:-molvane fair_floor floor fluidballs fluidballs-no-db}
molvane=$build/host/molvane
fair=$build/bench/fair_floor
floor=$build/bench/floor
other=${OTHER:-}
[ -n "$other" ] && [[ " $programs " != *" other "* ]] && programs="$programs other"

if [ "$scale" = auto ]; then
    # As the saver's --scale auto: the largest that keeps the screen wider than 1280.
    width=${screen%x*}
    scale=1
    while [ $((scale + 1)) -le 8 ] && [ $((width / (scale + 1))) -gt 1280 ]; do scale=$((scale + 1)); done
fi

# Debian keeps the hacks in libexec; older releases and other systems in lib.
find_fluidballs() {
    for d in /usr/libexec/xscreensaver /usr/lib/xscreensaver; do
        [ -x "$d/fluidballs" ] && { echo "$d/fluidballs"; return; }
    done
    return 0  # none: the caller installs it
}

for p in "$molvane" "$fair" "$floor" ${other:+"$other"}; do
    [ -x "$p" ] || { echo "cpu_share.sh: $p is missing; build first" >&2; exit 2; }
done
command -v Xvfb >/dev/null || { echo "cpu_share.sh: Xvfb is missing (apt-get install xvfb)" >&2; exit 2; }
fluidballs=
if [[ " $programs " == *" fluidballs"* ]]; then
    fluidballs=$(find_fluidballs)
    if [ -z "$fluidballs" ]; then
        sudo=
        [ "$(id -u)" -eq 0 ] || sudo=sudo
        DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends \
            xscreensaver-data-extra >&2
        fluidballs=$(find_fluidballs)
        [ -n "$fluidballs" ] || { echo "cpu_share.sh: no fluidballs after installing xscreensaver-data-extra" >&2; exit 2; }
    fi
fi

tmp=$(mktemp -d)
xvfb=
program=
cleanup() {
    [ -n "$program" ] && kill "$program" 2>/dev/null && wait "$program" 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# Xvfb picks a free display and writes its number to the pipe.
mkfifo "$tmp/display"
Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp 3>"$tmp/display" 2>/dev/null &
xvfb=$!
read -r display <"$tmp/display"
export DISPLAY=:$display

printf '[ScreenSaver.Molvane]\nNumberOfBalls=%s\nTimerInteval=%s\n' "$balls" "$interval" >"$tmp/control.ini"

# shellcheck source=bench/proc.sh
. "$here/proc.sh"
# Voluntary context switches of all of a process's threads: its wakes.
wakes() { cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^voluntary_ctxt_switches/ { n += $2 } END { print n + 0 }'; }
rss() { awk '/^VmRSS/ { print $2 }' "/proc/$1/status"; }
load() { awk '{ print $1 }' /proc/loadavg; }

# measure NAME COMMAND...: prints "NAME saver_share x_share wakes_per_s rss_kib load".
measure() {
    local name=$1
    start_warm "$warmup" "$@"
    local p0 x0 w0 t0 p1 x1 w1 t1 r
    p0=$(cpu_ns "$program") x0=$(cpu_ns "$xvfb") w0=$(wakes "$program") t0=$(now)
    sleep "$seconds"
    p1=$(cpu_ns "$program") x1=$(cpu_ns "$xvfb") w1=$(wakes "$program") t1=$(now) r=$(rss "$program")
    kill "$program"
    wait "$program" 2>/dev/null || true
    program=
    awk -v n="$name" -v p=$((p1 - p0)) -v x=$((x1 - x0)) -v k=$((w1 - w0)) -v w="$t1 $t0" \
        -v r="$r" -v l="$(load)" 'BEGIN {
        split(w, t, " "); wall = t[1] - t[2]
        printf "%s %.3f %.3f %.1f %d %s\n", n, 100 * p / 1e9 / wall, 100 * x / 1e9 / wall, k / wall, r, l }'
}

gas=(--count "$balls" --size 11 --nonrandom --gravity 0 --elasticity 1.0 --no-shake --delay "$((interval * 1000))")
run() {
    case $1 in
    molvane) XDG_RUNTIME_DIR=$tmp measure molvane "$molvane" --windir "$tmp" --scale "$scale" /s ;;
    other) XDG_RUNTIME_DIR=$tmp measure other "$other" --windir "$tmp" --scale "$scale" /s ;;
    fair_floor) measure fair_floor "$fair" --balls "$balls" --interval "$interval" --scale "$scale" ;;
    floor) measure floor "$floor" ;;
    fluidballs) measure fluidballs "$fluidballs" -root "${gas[@]}" ;;
    fluidballs-no-db) measure fluidballs-no-db "$fluidballs" -root "${gas[@]}" --no-db ;;
    *) echo "cpu_share.sh: no program $1" >&2; exit 2 ;;
    esac
}
for _ in $(seq "$rounds"); do
    for p in $programs; do run "$p"; done
done >"$tmp/shares"

awk -v seconds="$seconds" -v warmup="$warmup" -v rounds="$rounds" -v programs="$programs" -v screen="$screen" \
    -v balls="$balls" -v interval="$interval" -v scale="$scale" -f "$here/median.awk" -f - "$tmp/shares" <<'AWK'
    {
        k = $1; r = ++seen[k]
        saver[k, r] = $2; x[k, r] = $3; total[k, r] = $2 + $3; wake[k, r] = $4; rss[k, r] = $5; load[NR] = $6
    }
    END {
        n = split(programs, name, " ")
        label["molvane"] = "`molvane /s`"; label["other"] = "`molvane /s`, other build"
        label["fair_floor"] = "`bench/fair_floor`"; label["floor"] = "`bench/floor`"
        label["fluidballs"] = "fluidballs"; label["fluidballs-no-db"] = "fluidballs `--no-db`"
        print "| program | saver | X server | together | wakes/s | RSS | against the fair floor (rounds' range) |"
        print "|---|---:|---:|---:|---:|---:|---:|"
        base = "fair_floor"
        for (i = 1; i <= n; i++) {
            k = name[i]
            for (r = 1; r <= rounds; r++) { s[r] = saver[k, r]; xs[r] = x[k, r]; t[r] = total[k, r]; wk[r] = wake[k, r]; m[r] = rss[k, r] }
            ratio = "-"
            if ((base, 1) in total && k != base) {
                for (r = 1; r <= rounds; r++) q[r] = total[k, r] / total[base, r]
                med = median(q, rounds)
                ratio = sprintf("%.3f (%.3f to %.3f)", med, q[1], q[rounds])
            }
            printf "| %s | %.2f %% | %.2f %% | %.2f %% | %.0f | %.1f MiB | %s |\n", label[k], median(s, rounds),
                median(xs, rounds), median(t, rounds), median(wk, rounds), median(m, rounds) / 1024, ratio
        }
        lo = hi = load[1]
        for (i = 2; i <= NR; i++) { if (load[i] < lo) lo = load[i]; if (load[i] > hi) hi = load[i] }
        printf "\n%d balls, %d ms, %s at scale %d; saver and X server together, CPU time over wall time, per cent\n",
            balls, interval, screen, scale
        printf "of one core; %d s each after %d s of warm-up, %d alternating rounds, medians; load average %.2f to %.2f.\n",
            seconds, warmup, rounds, lo, hi
    }
AWK
