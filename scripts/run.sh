#!/bin/sh
# Sets Molvane up with what building and running it needs (no test tools),
# builds the program alone and runs it. "-j N" first, or $MOLVANE_JOBS, sets
# the build's jobs (the machine's cores by default). The other arguments go to
# molvane; without any it runs the saver ("/s"). On a machine without a
# display it records five seconds of the saver to a GIF instead.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${MOLVANE_BUILD:-$root/build}
# shellcheck source=scripts/jobs.sh
. "$root/scripts/jobs.sh"
MOLVANE_SETUP=run MOLVANE_TARGETS=molvane "$root/scripts/setup.sh"

[ $# -gt 0 ] || set -- /s
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$build/host/molvane" "$@"
fi
gif=$root/molvane-saver.gif
echo "No display here: recording five seconds of the saver to $gif"
"$build/host/molvane" --headless --record "$gif" --seconds 5 /s
echo "Done: $gif"
