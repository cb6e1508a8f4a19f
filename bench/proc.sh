# shellcheck shell=bash
# Sourced by the CPU benchmarks: what /proc says of a process and of the
# machine.

# CPU time of all of a process's threads, in nanoseconds (the scheduler's
# own count, finer than the clock ticks of /proc/PID/stat).
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ n += $1 } END { printf "%.0f\n", n }'; }
# Seconds since the machine started.
now() { awk '{ print $1 }' /proc/uptime; }

# start_warm SECONDS NAME COMMAND...: COMMAND in the background as $program,
# given SECONDS to settle; the benchmark fails when it ends before them.
start_warm() {
    local warmup=$1 name=$2
    shift 2
    "$@" >/dev/null 2>&1 &
    program=$!
    sleep "$warmup"
    if ! kill -0 "$program" 2>/dev/null; then
        echo "$(basename "$0"): $name ended before it was measured" >&2
        exit 1
    fi
}
