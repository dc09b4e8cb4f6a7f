#!/usr/bin/env bash
# Makes the root file system in which the arm64.* tests run the arm64 image:
# Debian 13's arm64 Wine, whose programs run through qemu-user (see
# arm64-run.sh). wine-arm64-root.sh [ROOT]
# ROOT defaults to plainsh's cache (XDG_CACHE_HOME, then HOME), outside the
# source tree; qemu-aarch64-static is kept beside it as ROOT.qemu, taken
# from Debian 12's qemu-user-static without installing it, since its
# scripts would register qemu in the machine's binfmt_misc. It is made with
# mmdebstrap from the Debian mirror that this machine's apt already uses, as
# root (about five minutes: every package's scripts run under emulation).
# Safe to run again: a finished root is left as it is.
set -euo pipefail

here=$(dirname "$(realpath "$0")")
cache=${XDG_CACHE_HOME:-${HOME:-/var/tmp}/.cache}
root=${1:-$cache/plainsh/wine-arm64}
suite=trixie
include=wine,wine64
stamp="$suite arm64 $include"
qemu=$root.qemu

made() {
  [ -x "$root/usr/bin/wine" ] && [ -x "$qemu" ] &&
    [ "$(cat "$root/.plainsh-root" 2>/dev/null)" = "$stamp" ]
}
made && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "plainsh's arm64 tests need Wine for arm64 in $root;" \
       "run scripts/wine-arm64-root.sh as root" >&2
  exit 1
fi
for tool in mmdebstrap arch-test bwrap unshare dpkg-deb; do
  command -v $tool >/dev/null || {
    echo "wine-arm64-root.sh: missing $tool (scripts/bootstrap.sh test installs it)" >&2
    exit 1
  }
done

mkdir -p "$(dirname "$root")"
exec 9>"$root.lock"
flock 9
made && exit 0
rm -rf "$root.part" "$root" "$qemu" "$qemu.part"
log=$root.log
fail() {
  tail -n 20 "$log" >&2
  echo "wine-arm64-root.sh: $1; its log is $log" >&2
  exit 1
}

echo "Making the arm64 Wine root file system in $root (about five minutes)" >&2
mkdir "$qemu.part"
(cd "$qemu.part" && apt-get download -q -o APT::Sandbox::User=root qemu-user-static) >"$log" 2>&1 ||
  fail "apt-get download qemu-user-static failed"
dpkg-deb -x "$qemu.part"/qemu-user-static_*.deb "$qemu.part/x" >>"$log" 2>&1 ||
  fail "dpkg-deb failed"
mv "$qemu.part/x/usr/bin/qemu-aarch64-static" "$qemu"
rm -rf "$qemu.part"

mirror=$("$here/debian-mirror.sh")
if ! "$here/arm64-run.sh" "$qemu" \
     mmdebstrap --mode=root --variant=apt --architectures=arm64 \
       "--include=$include" "$suite" "$root.part" "deb $mirror $suite main" \
     >>"$log" 2>&1; then
  fail "mmdebstrap failed"
fi
echo "$stamp" >"$root.part/.plainsh-root"
mv "$root.part" "$root"
rm -f "$log"
