#!/bin/sh
# Sets Molvane up and runs it: for now a console look at the simulation.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"${MOLVANE_BUILD:-$root/build}/tools/gasdemo" "$@"
