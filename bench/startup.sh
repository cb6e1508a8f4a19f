#!/bin/bash
# What starting and running the saver costs on X11, next to xscreensaver's
# fluidballs, on one Xvfb at 1920x1080x24 with a black root: the time from
# exec to the first frame, the shared libraries mapped, the resident memory
# after a few seconds with 100 balls, and whether a dbus-daemon was started.
# Medians of several runs each.
#
#   bench/startup.sh [BUILD_DIR] [RUNS]      (defaults: build, 5)
set -euo pipefail
here=$(dirname "$0")

build=${1:-build}
runs=${2:-5}
molvane=$build/host/molvane
first=$build/bench/first_frame
for p in "$molvane" "$first"; do
    [ -x "$p" ] || { echo "startup.sh: $p is missing; build first" >&2; exit 2; }
done
fluidballs=
for d in /usr/libexec/xscreensaver /usr/lib/xscreensaver; do
    [ -x "$d/fluidballs" ] && fluidballs=$d/fluidballs && break
done

tmp=$(mktemp -d)
xvfb=
cleanup() {
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
mkfifo "$tmp/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -br -nolisten tcp 3>"$tmp/display" 2>/dev/null &
xvfb=$!
read -r display <"$tmp/display"
export DISPLAY=:$display
printf '[ScreenSaver.Molvane]\nNumberOfBalls=100\nTimerInteval=10\n' >"$tmp/control.ini"
# No session bus, as for a saver started by a display manager's session.
unset DBUS_SESSION_BUS_ADDRESS

# runs NAME COMMAND...: one line "NAME ms libraries rss_kib dbus" per run.
measure() {
    local name=$1
    shift
    for _ in $(seq "$runs"); do
        echo "$name $("$first" 3 "$@")"
        sleep 0.5
    done
}
{
    XDG_RUNTIME_DIR=$tmp measure molvane "$molvane" --windir "$tmp" /s
    if [ -n "$fluidballs" ]; then
        measure fluidballs "$fluidballs" -root --count 100 --size 11 --nonrandom --gravity 0 --elasticity 1.0 \
            --no-shake --delay 10000
    fi
} >"$tmp/runs"

awk -v runs="$runs" -f "$here/median.awk" -f - "$tmp/runs" <<'AWK'
    { n[$1]++; ms[$1, n[$1]] = $2; libs[$1, n[$1]] = $3; rss[$1, n[$1]] = $4; dbus[$1] += $5; order[$1] = NR }
    END {
        print "| program | first frame | shared libraries | RSS | dbus-daemons started |"
        print "|---|---:|---:|---:|---:|"
        split("molvane fluidballs", names, " ")
        for (i = 1; i <= 2; i++) {
            p = names[i]
            if (!(p in n)) continue
            for (k = 1; k <= n[p]; k++) { a[k] = ms[p, k]; b[k] = libs[p, k]; c[k] = rss[p, k] }
            label = p == "molvane" ? "`molvane /s`" : "fluidballs"
            printf "| %s | %.1f ms | %d | %.1f MiB | %d |\n", label, median(a, n[p]), median(b, n[p]), median(c, n[p]) / 1024, dbus[p]
        }
        printf "\nMedians of %d runs on one Xvfb 1920x1080x24; first frame: exec to the first ball on the screen;\n", runs
        print "RSS after 3 s with 100 balls; no session bus."
    }
AWK
