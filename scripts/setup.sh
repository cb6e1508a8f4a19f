#!/bin/sh
# Installs what is missing on a Debian or Ubuntu machine and builds Molvane
# into build/ (or $MOLVANE_BUILD): everything, or only the targets named in
# $MOLVANE_TARGETS. $MOLVANE_SETUP says how much: "run" installs what building
# and running the program needs, and a build made first this way leaves the
# tests and the benchmarks out; "test" (the default) adds what the tests, the
# benchmarks and the checks need, and builds them. "-j N" first, or
# $MOLVANE_JOBS, sets the build's jobs (the machine's cores by default); the
# other arguments go to cmake's configure.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${MOLVANE_BUILD:-$root/build}
# shellcheck source=scripts/jobs.sh
. "$root/scripts/jobs.sh"
setup=${MOLVANE_SETUP:-test}

# The compiler, the build, and the libraries the program links: X11 with its
# shared memory and monitor list (XRandR), FreeType and fontconfig for the
# text, giflib for recordings, libpng for the icon made at build time, and the
# Wayland front end's headers and protocols (its libraries are loaded at run
# time).
packages="g++ make cmake pkg-config gzip libx11-dev libxext-dev libxrandr-dev libfreetype-dev
  libfontconfig-dev libgif-dev libpng-dev libwayland-dev wayland-protocols libxkbcommon-dev"
# The dialogs' face (Liberation Sans, with Helvetica's widths), and the face
# the platform falls back on.
packages="$packages fonts-liberation2 fonts-dejavu-core"
case $setup in
  run) ;;
  test)
    # GoogleTest and Google Benchmark; X servers, a window manager and the
    # X clients of the end-to-end tests; xrandr and an X server that can grow
    # its screen and hold two monitors (Xorg's dummy driver); the compositor,
    # screenshots and keys of the Wayland tests; the checks of the installed
    # files and of the package; clang and its sanitizers' and fuzzers'
    # runtime, the format and the shell scripts' check; and pgrep, with which
    # .ci/run ends the soak's children.
    packages="$packages libgtest-dev libgmock-dev libbenchmark-dev
      xvfb xauth xdotool x11-apps x11-utils openbox wmctrl xscreensaver
      x11-xserver-utils xserver-xorg-core xserver-xorg-video-dummy sway grim wtype
      desktop-file-utils libxml2-utils groff-base dpkg-dev lintian
      clang clang-format libclang-rt-14-dev shellcheck procps"
    # The README's recipes for idle daemons, tried by the tests, and a
    # stand-in for the login manager xss-lock asks (a bus, Python's D-Bus
    # bindings).
    packages="$packages swayidle swaylock xss-lock i3lock dbus-daemon python3-dbus python3-gi"
    ;;
  *)
    echo "setup.sh: MOLVANE_SETUP is run or test, not \"$setup\"" >&2
    exit 2
    ;;
esac

# shellcheck disable=SC2086 # one word a package
"$root/scripts/debian_packages.sh" $packages

options=""
if [ "$setup" = test ]; then
  options="-DMOLVANE_TESTS=ON -DMOLVANE_BENCH=ON"
elif [ ! -f "$build/CMakeCache.txt" ]; then
  options="-DMOLVANE_TESTS=OFF -DMOLVANE_BENCH=OFF"
fi
# shellcheck disable=SC2086 # two options or none
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo $options "$@" >/dev/null
targets=""
for t in ${MOLVANE_TARGETS:-}; do targets="$targets --target $t"; done
# shellcheck disable=SC2086 # one word a target
cmake --build "$build" -j"$MOLVANE_JOBS" $targets
