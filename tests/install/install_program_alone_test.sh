#!/bin/sh
# Configures a build of its own, builds only the molvane target, as
# scripts/run.sh does, and installs it: every expected file must arrive.
# usage: install_program_alone_test.sh CMAKE SOURCE_DIR EXPECTED_LIST
set -eu
cmake=$1 source=$2 expected=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

"$cmake" -S "$source" -B "$tmp/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMOLVANE_TESTS=OFF -DMOLVANE_BENCH=OFF \
  >/dev/null
"$cmake" --build "$tmp/build" -j4 --target molvane >/dev/null
"$cmake" --install "$tmp/build" --prefix "$tmp/usr" >/dev/null
(cd "$tmp/usr" && find . -type f -o -type l) | sed 's|^\./||' | LC_ALL=C sort >"$tmp/found"
LC_ALL=C sort "$expected" | diff -u - "$tmp/found"
echo "installed after the program alone: $(wc -l <"$tmp/found") files"
