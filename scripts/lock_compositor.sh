#!/bin/sh
# A compositor that offers the session lock (ext-session-lock-v1) to the
# tests: Debian 13's sway, with its swaylock for a lock held by another
# client, in a minimal Debian 13 tree of its own made with debootstrap and
# kept between runs, so that nothing of Debian 13 is installed into the
# machine itself. Root only (a chroot, bind mounts).
#
#   lock_compositor.sh prepare
#       makes the tree when it is missing (about a minute, once) and prints
#       its folder.
#   lock_compositor.sh path
#       prints the tree's folder, made or not.
#   lock_compositor.sh run UID DIR COMMAND [ARG...]
#       runs COMMAND (sway or swaylock, and its arguments) inside the tree as
#       user UID, with /proc, /sys, /dev, /dev/shm and /dev/pts and the folder
#       DIR (the test's own: its runtime folder, home and configuration) bound
#       in at the same places. The mounts live in a mount namespace of the command's
#       own, so they go when it ends; the command keeps this process's id.
#
# $MOLVANE_LOCK_CHROOT names the tree's folder (by default
# /var/cache/molvane/trixie-sway).
set -eu

tree=${MOLVANE_LOCK_CHROOT:-/var/cache/molvane/trixie-sway}

# The Debian archive this machine's apt already takes its packages from (its
# first source of the main archive), unless $MOLVANE_DEBIAN_MIRROR names one.
apt_mirror()
{
  {
    cat /etc/apt/sources.list.d/*.sources 2>/dev/null | awk '$1 == "URIs:" { for (i = 2; i <= NF; i++) print $i }'
    cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
      awk '$1 == "deb" { for (i = 2; i <= NF; i++) if ($i ~ /^(https?|file):/) { print $i; break } }'
  } | grep -E '/debian/?$' | head -n 1
}

die()
{
  echo "lock_compositor.sh: $*" >&2
  exit 2
}

[ "${1:-}" = path ] && { echo "$tree"; exit 0; }
[ "$(id -u)" -eq 0 ] || die "needs root (a chroot and bind mounts)"

made()
{
  [ -x "$tree/usr/bin/sway" ] && [ -x "$tree/usr/bin/swaylock" ]
}

prepare()
{
  made && return 0
  root=$(cd "$(dirname "$0")/.." && pwd)
  "$root/scripts/debian_packages.sh" debootstrap debian-archive-keyring >&2
  mkdir -p "$(dirname "$tree")"
  # One maker at a time; a second waits and then finds the tree made.
  exec 8>"$tree.lock"
  flock 8
  if ! made; then
    mirror=${MOLVANE_DEBIAN_MIRROR:-$(apt_mirror)}
    [ -n "$mirror" ] || die "no Debian archive among apt's sources: set MOLVANE_DEBIAN_MIRROR"
    echo "Making Debian 13's sway in $tree (once)" >&2
    rm -rf "$tree.new"
    debootstrap --variant=minbase --include=sway,swaylock trixie "$tree.new" "$mirror" >"$tree.log" 2>&1 ||
      die "debootstrap failed; see $tree.log"
    rm -rf "$tree.new/var/cache/apt/archives"/*.deb
    rm -rf "$tree"
    mv "$tree.new" "$tree"
  fi
  exec 8>&-
}

case "${1:-}" in
  prepare)
    prepare
    echo "$tree"
    ;;
  run)
    [ $# -ge 4 ] || die "usage: $0 run UID DIR COMMAND [ARG...]"
    uid=$2
    dir=$(cd "$3" && pwd)
    shift 3
    prepare
    # Inside a mount namespace of its own: each bind goes with the command.
    # shellcheck disable=SC2016 # the inner script expands its own arguments
    exec unshare --mount --propagation private /bin/sh -eu -c '
      tree=$1 uid=$2 dir=$3
      shift 3
      for d in /proc /sys /dev /dev/shm /dev/pts "$dir"; do
        mkdir -p "$tree$d"
        mount --bind "$d" "$tree$d"
      done
      exec /usr/sbin/chroot --userspec="$uid:$uid" "$tree" "$@"
    ' sh "$tree" "$uid" "$dir" "$@"
    ;;
  *)
    die "usage: $0 prepare | path | run UID DIR COMMAND [ARG...]"
    ;;
esac
