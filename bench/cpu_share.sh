#!/bin/bash
# The CPU share of the running saver and of the X server that shows it, next
# to the floor (bench/floor: the bare loop any saver of this gas must run)
# and to xscreensaver's fluidballs drawing the same gas, all in one run on
# one Xvfb at 1920x1080x24: 100 balls of 11 pixels, no gravity, elastic, a
# 10 ms step. Each program gets a warm-up, then its user and system time and
# the X server's, from /proc/PID/stat, are taken over the measured seconds.
# The programs take turns, round after round; each share is the median of
# its rounds and each ratio the median of the rounds' own ratios.
#
#   bench/cpu_share.sh [BUILD_DIR] [SECONDS] [ROUNDS]      (defaults: build, 12, 3)
#
# Installs xscreensaver-data-extra (fluidballs) when it is missing.
set -euo pipefail
here=$(dirname "$0")

build=${1:-build}
seconds=${2:-12}
rounds=${3:-3}
warmup=3
molvane=$build/host/molvane
floor=$build/bench/floor
# Debian keeps the hacks in libexec; older releases and other systems in lib.
find_fluidballs() {
    for d in /usr/libexec/xscreensaver /usr/lib/xscreensaver; do
        [ -x "$d/fluidballs" ] && { echo "$d/fluidballs"; return; }
    done
}

for p in "$molvane" "$floor"; do
    [ -x "$p" ] || { echo "cpu_share.sh: $p is missing; build first" >&2; exit 2; }
done
command -v Xvfb >/dev/null || { echo "cpu_share.sh: Xvfb is missing (apt-get install xvfb)" >&2; exit 2; }
fluidballs=$(find_fluidballs)
if [ -z "$fluidballs" ]; then
    sudo=
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends \
        xscreensaver-data-extra >&2
    fluidballs=$(find_fluidballs)
    [ -n "$fluidballs" ] || { echo "cpu_share.sh: no fluidballs after installing xscreensaver-data-extra" >&2; exit 2; }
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
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$tmp/display" 2>/dev/null &
xvfb=$!
read -r display <"$tmp/display"
export DISPLAY=:$display

printf '[ScreenSaver.Molvane]\nNumberOfBalls=100\nTimerInteval=10\n' >"$tmp/control.ini"

hz=$(getconf CLK_TCK)
# User plus system time of a process, in clock ticks.
ticks() {
    local stat
    stat=$(<"/proc/$1/stat")
    set -- ${stat##*) }  # past the command name, which may hold blanks
    echo $((${12} + ${13}))
}
now() { awk '{ print $1 }' /proc/uptime; }

# measure NAME COMMAND...: prints "NAME saver_share x_share" in per cent.
measure() {
    local name=$1
    shift
    "$@" >/dev/null 2>&1 &
    program=$!
    sleep "$warmup"
    if ! kill -0 "$program" 2>/dev/null; then
        echo "cpu_share.sh: $name ended before it was measured" >&2
        exit 1
    fi
    local p0 x0 t0 p1 x1 t1
    p0=$(ticks "$program") x0=$(ticks "$xvfb") t0=$(now)
    sleep "$seconds"
    p1=$(ticks "$program") x1=$(ticks "$xvfb") t1=$(now)
    kill "$program"
    wait "$program" 2>/dev/null || true
    program=
    awk -v n="$name" -v p=$((p1 - p0)) -v x=$((x1 - x0)) -v w="$t1 $t0" -v hz="$hz" 'BEGIN {
        split(w, t, " "); wall = t[1] - t[2]
        printf "%s %.2f %.2f\n", n, 100 * p / hz / wall, 100 * x / hz / wall }'
}

gas=(--count 100 --size 11 --nonrandom --gravity 0 --elasticity 1.0 --no-shake --delay 10000)
for _ in $(seq "$rounds"); do
    XDG_RUNTIME_DIR=$tmp measure molvane "$molvane" --windir "$tmp" /s
    measure floor "$floor"
    measure fluidballs "$fluidballs" -root "${gas[@]}"
    measure fluidballs-no-db "$fluidballs" -root "${gas[@]}" --no-db
done >"$tmp/shares"

awk -v seconds="$seconds" -v warmup="$warmup" -v rounds="$rounds" -f "$here/median.awk" -f - "$tmp/shares" <<'AWK'
    # Four lines a round, in the order measured.
    { r = int((NR - 1) / 4) + 1; k = (NR - 1) % 4 + 1; saver[k, r] = $2; x[k, r] = $3; total[k, r] = $2 + $3 }
    END {
        label[1] = "`molvane /s`"; label[2] = "`bench/floor`"; label[3] = "fluidballs"; label[4] = "fluidballs `--no-db`"
        print "| program | saver | X server | together |"
        print "|---|---:|---:|---:|"
        for (k = 1; k <= 4; k++) {
            for (r = 1; r <= rounds; r++) { s[r] = saver[k, r]; xs[r] = x[k, r]; t[r] = total[k, r] }
            printf "| %s | %.2f %% | %.2f %% | %.2f %% |\n", label[k], median(s, rounds), median(xs, rounds), median(t, rounds)
        }
        print ""
        for (k = 2; k <= 4; k++) {
            for (r = 1; r <= rounds; r++) q[r] = total[1, r] / total[k, r]
            line = ""
            for (r = 1; r <= rounds; r++) line = line sprintf(" %.3f", q[r])
            ratio[k] = median(q, rounds)
            each[k] = line
        }
        printf "Molvane against the floor: %.3f (rounds:%s)\n", ratio[2], each[2]
        printf "against fluidballs: %.3f (rounds:%s); against fluidballs --no-db: %.3f (rounds:%s)\n",
            ratio[3], each[3], ratio[4], each[4]
        printf "Saver and X server together, CPU time over wall time, per cent of one core; %d s each after %d s of\n", seconds, warmup
        printf "warm-up, %d alternating rounds, medians; one Xvfb 1920x1080x24.\n", rounds
    }
AWK
