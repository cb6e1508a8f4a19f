#!/bin/sh
# Builds the Debian package of Molvane from the build in build/ (or
# $MOLVANE_BUILD) into its package/ folder and checks it: the contents,
# lintian (no errors), that apt could install it here, and the program run
# from the unpacked package.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${MOLVANE_BUILD:-$root/build}
out=$build/package

rm -f "$out"/molvane_*.deb
cpack --config "$build/CPackConfig.cmake" -B "$out" >/dev/null
set -- "$out"/molvane_*.deb
[ $# -eq 1 ] && [ -f "$1" ] || { echo "package.sh: cpack made no package in $out" >&2; exit 1; }
deb=$1
echo "== $deb"
dpkg-deb --info "$deb"
dpkg-deb --contents "$deb"

echo "== lintian"
lintian --fail-on error --tag-display-limit 0 --info "$deb"

echo "== what installing it would do"
apt-get -o DPkg::Lock::Timeout=600 --simulate install "$deb"

echo "== the unpacked package"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
dpkg-deb -x "$deb" "$tmp/root"
# The icon at every size of the theme's, each a PNG of that size.
for size in 16 32 48 64 128 256; do
  png=$tmp/root/usr/share/icons/hicolor/${size}x$size/apps/molvane.png
  [ "$(od -An -tx1 -j12 -N12 "$png" 2>/dev/null | tr -d ' \n')" = "49484452$(printf %08x%08x "$size" "$size")" ] ||
    { echo "package.sh: the package has no ${size}x$size icon" >&2; exit 1; }
done
echo "icons: 16, 32, 48, 64, 128 and 256 px"
version=$(dpkg-deb --field "$deb" Version)
printed=$("$tmp/root/usr/bin/molvane" --version)
echo "$printed"
case $printed in
  *"$version"*) ;;
  *) echo "package.sh: molvane --version does not name the package's version $version" >&2; exit 1 ;;
esac
"$tmp/root/usr/bin/molvane" --headless --windir "$tmp/windir" --record "$tmp/saver.gif" --seconds 2 /s
[ "$(head -c 6 "$tmp/saver.gif")" = GIF89a ] || { echo "package.sh: no recording from the package" >&2; exit 1; }
echo "recorded $(wc -c <"$tmp/saver.gif") bytes of the saver from the unpacked package"
