# shellcheck shell=sh
# Sourced by the scripts that build: how many jobs the build and the tests
# run at once. A leading "-j N" or "-jN" among the script's arguments (taken
# off them), else $MOLVANE_JOBS, else the machine's cores. Exported, so that
# a script this one runs builds with as many.
case "${1:-}" in
  -j)
    [ $# -ge 2 ] || { echo "$0: -j needs a number of jobs" >&2; exit 2; }
    MOLVANE_JOBS=$2
    shift 2
    ;;
  -j*)
    MOLVANE_JOBS=${1#-j}
    shift
    ;;
esac
MOLVANE_JOBS=${MOLVANE_JOBS:-$(nproc)}
case $MOLVANE_JOBS in
  '' | *[!0-9]* | 0*)
    echo "$0: the number of jobs is a whole number from 1, not \"$MOLVANE_JOBS\"" >&2
    exit 2
    ;;
esac
export MOLVANE_JOBS
