#!/usr/bin/env bash
# Makes the root file system in which the arm64.* tests run the arm64 image:
# Debian 13's arm64 Wine, whose programs run through qemu-user (see
# arm64-run.sh). wine-arm64-root.sh [ROOT]
# ROOT defaults to plainsh's cache (XDG_CACHE_HOME, then HOME; under sudo,
# the invoking user's), outside the source tree; qemu-aarch64-static is kept
# beside it as ROOT.qemu, taken from Debian 12's qemu-user-static without
# installing it, since its scripts would register qemu in the machine's
# binfmt_misc. It is made with mmdebstrap from the Debian mirror that this
# machine's apt already uses, as root (about five minutes: every package's
# scripts run under emulation). Safe to run again: a finished root is left
# as it is.
set -euo pipefail
here=$(dirname "$(realpath "$0")")
# shellcheck source=roots.sh
. "$here/roots.sh"

root=${1:-$(plainsh_cache)/$("$here/matrix.py" wines arm64 root)}
suite=trixie
include=wine,wine64
stamp="$suite arm64 $include"
qemu=$root.qemu

made() { root_wine "$root" && [ -x "$qemu" ] && root_made "$root" "$stamp"; }
made && { root_home "$root"; exit 0; }

if [ "$(id -u)" -ne 0 ]; then
  echo "plainsh's arm64 tests need Wine for arm64 in $root; run as root:" >&2
  echo "  sudo scripts/bootstrap.sh test" >&2
  exit 1
fi
for tool in mmdebstrap arch-test bwrap unshare dpkg-deb; do
  command -v $tool >/dev/null || {
    echo "wine-arm64-root.sh: missing $tool (scripts/bootstrap.sh test installs it)" >&2
    exit 1
  }
done

# qemu beside the root, then the root through it: PART LOG
debootstrap_arm64() {
  local part=$1 log=$2 download
  echo "Making the arm64 Wine root file system in $root (about five minutes)" >&2
  download=$(mktemp -d)
  (cd "$download" && apt-get download -q -o APT::Sandbox::User=root qemu-user-static) >"$log" 2>&1 &&
    dpkg-deb -x "$download"/qemu-user-static_*.deb "$download/x" >>"$log" 2>&1 &&
    mv "$download/x/usr/bin/qemu-aarch64-static" "$qemu" || { rm -rf "$download"; return 1; }
  rm -rf "$download"
  "$here/arm64-run.sh" --ids "$qemu" \
    mmdebstrap --mode=root --variant=apt --architectures=arm64 \
      "--include=$include" "$suite" "$part" "deb $("$here/debian-mirror.sh") $suite main" \
    >>"$log" 2>&1
}
qemu_there() { [ -x "$qemu" ]; }
root_make "$root" "$stamp" debootstrap_arm64 qemu_there
root_home "$root"
