#!/bin/sh
# Installs what is missing on a Debian or Ubuntu machine and builds Molvane
# into build/ (or $MOLVANE_BUILD). Extra arguments go to cmake's configure.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${MOLVANE_BUILD:-$root/build}

packages="g++ make cmake pkg-config libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libx11-dev libfreetype-dev libfontconfig-dev libgif-dev fonts-dejavu-core
  xvfb xauth xdotool x11-apps x11-utils openbox
  libpng-dev desktop-file-utils libxml2-utils groff-base dpkg-dev lintian"

missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  echo "Installing:$missing"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends $missing >/dev/null
fi

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$build" -j"$(nproc)"
