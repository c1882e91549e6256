#!/usr/bin/env bash
# The whole suite on Debian 13 (trixie), in a root made with debootstrap from the package archive:
# made once and kept, marked complete by a stamp file, and brought up to date on every run by the
# project's own setup script run inside it, so that whatever the test list asks for comes along.
# The source tree is bound into the root and built there in build-debian13/; then the Debian
# package made there is installed with apt, run, and removed again.
#
# Usage (as root): scripts/test-debian13.sh
#   DEBIAN13_ROOT  where the root is kept (default: ${XDG_CACHE_HOME:-~/.cache}/kelda-widgets/debian13-root)
#   DEBIAN_MIRROR  the archive debootstrap reads (default: http://deb.debian.org/debian)
#   JOBS           build and test parallelism inside the root (default: the processors there are)
set -euo pipefail

source_tree=$(cd "$(dirname "$0")/.." && pwd)
root=${DEBIAN13_ROOT:-${XDG_CACHE_HOME:-$HOME/.cache}/kelda-widgets/debian13-root}
mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}
jobs=${JOBS:-$(nproc)}
stamp=$root/.kelda-widgets-root-complete
inside=/mnt/kelda-widgets

fail() { echo "test-debian13: $*" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || fail "needs root, for debootstrap, chroot and mount"
"$source_tree/scripts/setup.sh" debootstrap

if [ ! -f "$stamp" ]; then
  # Whatever an interrupted run left is made again from nothing.
  rm -rf "$root"
  mkdir -p "$root"
  echo "test-debian13: making a Debian 13 root in $root"
  debootstrap --variant=minbase trixie "$root" "$mirror" >"$root.debootstrap.log" 2>&1 ||
    { tail -n 20 "$root.debootstrap.log" >&2; fail "debootstrap failed (whole log: $root.debootstrap.log)"; }
  touch "$stamp"
fi

# Mounted for the run, and taken down whatever happens: first anything still running in the root
# (a server a failed test left behind), then the mounts, innermost first.
mounted=()
cleanup() {
  for process in /proc/[0-9]*; do
    [ "$(readlink "$process/root" 2>/dev/null)" = "$root" ] && kill -KILL "${process#/proc/}" 2>/dev/null
  done
  for ((index = ${#mounted[@]} - 1; index >= 0; index--)); do
    umount "${mounted[index]}" 2>/dev/null || umount --lazy "${mounted[index]}" || :
  done
}
trap cleanup EXIT
trap 'exit 1' HUP INT TERM
mountInRoot() {
  mkdir -p "$root$2"
  mount "${@:3}" "$1" "$root$2"
  mounted+=("$root$2")
}
# The root is a mount point of its own, as a booted system's is, so that what runs in it can make
# its mounts private (`unshare --mount-proc`, a test's mount namespace of its own).
mountInRoot "$root" / --bind
mountInRoot proc /proc -t proc
mountInRoot sysfs /sys -t sysfs
mountInRoot /dev /dev --bind
mountInRoot /dev/pts /dev/pts --bind
mountInRoot tmpfs /dev/shm -t tmpfs -o mode=1777
mountInRoot "$source_tree" "$inside" --bind
cp /etc/resolv.conf "$root/etc/resolv.conf"

inRoot() {
  chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    LANG=C.UTF-8 TERM=dumb "$@"
}
inRoot bash -c "cd $inside && ./scripts/setup.sh --tests && make test BUILD_DIR=build-debian13 JOBS=$jobs"

# The package as a user installs it there.
inRoot bash -c "cd $inside && make package BUILD_DIR=build-debian13 JOBS=$jobs >/dev/null &&
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq ./build-debian13/kelda-widgets_*_amd64.deb >/dev/null &&
  dpkg-query --show --showformat='installed with apt: \${Package} \${Version}\n' kelda-widgets &&
  kelda-widgets --version &&
  DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq kelda-widgets >/dev/null"
echo "test-debian13: the suite passed on $(inRoot cat /etc/debian_version), and the package installs and runs there"
