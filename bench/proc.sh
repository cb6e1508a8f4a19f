# shellcheck shell=bash
# Sourced by the CPU benchmarks: what /proc says of a process and of the
# machine.

# CPU time of all of a process's threads, in nanoseconds (the scheduler's
# own count, finer than the clock ticks of /proc/PID/stat).
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ n += $1 } END { printf "%.0f\n", n }'; }
# Seconds since the machine started.
now() { awk '{ print $1 }' /proc/uptime; }
