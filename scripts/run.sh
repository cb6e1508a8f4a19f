#!/bin/sh
# Sets Molvane up, builds the program alone and runs it. Arguments go to
# molvane; without any it runs the saver ("/s"). On a machine without a
# display it records five seconds of the saver to a GIF instead.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${MOLVANE_BUILD:-$root/build}
MOLVANE_TARGETS=molvane "$root/scripts/setup.sh"

[ $# -gt 0 ] || set -- /s
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$build/host/molvane" "$@"
fi
gif=$root/molvane-saver.gif
echo "No display here: recording five seconds of the saver to $gif"
"$build/host/molvane" --headless --record "$gif" --seconds 5 /s
echo "Done: $gif"
