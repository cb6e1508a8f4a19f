#!/bin/sh
# Installs the build into an empty folder and checks what arrived: exactly the
# expected files, each of them well formed, and a program that runs from there.
# usage: install_tree_test.sh CMAKE BUILD_DIR EXPECTED_LIST
set -eu
cmake=$1 build=$2 expected=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
prefix=$tmp/usr

"$cmake" --install "$build" --prefix "$prefix" >/dev/null
(cd "$prefix" && find . -type f -o -type l) | sed 's|^\./||' | LC_ALL=C sort >"$tmp/found"
LC_ALL=C sort "$expected" | diff -u - "$tmp/found"

fail() { echo "install_tree: $*" >&2; exit 1; }

# xscreensaver's folder holds a relative link to the program, so the tree
# still works wherever it is unpacked.
link=$(readlink "$prefix/libexec/xscreensaver/molvane")
case $link in /*) fail "the hack link is absolute: $link" ;; esac
[ "$(readlink -f "$prefix/libexec/xscreensaver/molvane")" = "$prefix/bin/molvane" ] || fail "the hack link misses the program"

for f in "$prefix"/share/applications/*.desktop "$prefix"/share/applications/screensavers/*.desktop; do
  "$DESKTOP_VALIDATE" "$f" || fail "$f is not a valid desktop entry"
done
grep -qx 'Exec=molvane /c' "$prefix/share/applications/molvane-settings.desktop" || fail "the settings entry does not run molvane /c"

xml=$prefix/share/xscreensaver/config/molvane.xml
"$XMLLINT" --noout "$xml"
for arg in -root "--balls %" "--speed %" "--interval %"; do
  grep -q "arg=\"$arg\"" "$xml" || fail "molvane.xml has no $arg"
done

# The manual page formats without a warning and names the version.
man=$tmp/molvane.6
gzip -dc "$prefix/share/man/man6/molvane.6.gz" >"$man"
"$GROFF" -man -Tutf8 -ww -z "$man" 2>"$tmp/groff"
[ ! -s "$tmp/groff" ] || { cat "$tmp/groff" >&2; fail "the manual page has groff warnings"; }
for section in SYNOPSIS OPTIONS FILES CONTROL.INI "EXIT STATUS" SIGNALS XSCREENSAVER; do
  grep -q "^\.SH \"*$section" "$man" || fail "the manual page has no $section section"
done
grep -q '^\.TH MOLVANE 6 .*molvane [0-9][0-9.]*"' "$man" || fail "the manual page names no version"
grep -qx "\.I $prefix/share/molvane/control.hlp" "$man" || fail "the manual page does not name the installed help file"

# Each icon a PNG of its folder's size: the signature, then the IHDR's width
# and height.
for size in 16 32 48 64 128 256; do
  png=$prefix/share/icons/hicolor/${size}x$size/apps/molvane.png
  [ "$(od -An -tx1 -N8 "$png" | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "the $size px icon is not a PNG"
  [ "$(od -An -tx1 -j16 -N8 "$png" | tr -d ' \n')" = "$(printf %08x%08x "$size" "$size")" ] ||
    fail "the $size px icon is not ${size}x$size"
done

grep -q '^@9000 ' "$prefix/share/molvane/control.hlp" || fail "the help file has no topic 9000"

# The installed program records a second of the saver.
"$prefix/bin/molvane" --headless --windir "$tmp/windir" --record "$tmp/saver.gif" --seconds 1 /s
[ "$(head -c 6 "$tmp/saver.gif")" = GIF89a ] || fail "the installed program recorded no GIF"
echo "install tree: $(wc -l <"$tmp/found") files, all well formed"
