#!/bin/sh
# Installs what is missing on a Debian or Ubuntu machine and builds Molvane
# into build/ (or $MOLVANE_BUILD): everything, or only the targets named in
# $MOLVANE_TARGETS. Extra arguments go to cmake's configure.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${MOLVANE_BUILD:-$root/build}

packages="g++ make cmake pkg-config libgtest-dev libgmock-dev libbenchmark-dev
  libx11-dev libxext-dev libfreetype-dev libfontconfig-dev libgif-dev fonts-dejavu-core
  xvfb xauth xdotool x11-apps x11-utils openbox wmctrl xscreensaver
  libpng-dev desktop-file-utils libxml2-utils groff-base dpkg-dev lintian
  clang clang-format libclang-rt-14-dev"
# The dialogs' face (Liberation Sans, with Helvetica's widths).
packages="$packages fonts-liberation2"
# The X11 front end's monitor list (XRandR); for its tests, xrandr and an X
# server that can grow its screen and hold two monitors (Xorg's dummy driver).
packages="$packages libxrandr-dev x11-xserver-utils xserver-xorg-core xserver-xorg-video-dummy"
# The Wayland front end's headers and protocols (its libraries are loaded at
# run time), and the compositor, screenshots and keys of its tests.
packages="$packages libwayland-dev wayland-protocols libxkbcommon-dev sway grim wtype"
# The README's recipes for idle daemons, tried by the tests, and a stand-in
# for the login manager xss-lock asks (a bus, Python's D-Bus bindings).
packages="$packages swayidle swaylock xss-lock i3lock dbus-daemon python3-dbus python3-gi"
# .ci/run ends the soak's children through pgrep.
packages="$packages procps"

"$root/scripts/debian_packages.sh" $packages

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
targets=""
for t in ${MOLVANE_TARGETS:-}; do targets="$targets --target $t"; done
cmake --build "$build" -j"$(nproc)" $targets
