#!/usr/bin/env bash
# Makes the root file system in which the tests run Wine 10: Debian 13's
# wine, wine32 and wine64, which Debian 12 does not have, for the hosts that
# Wine 8 cannot start. wine10-root.sh [ROOT]
# ROOT defaults to plainsh's cache (XDG_CACHE_HOME, then HOME; under sudo,
# the invoking user's), outside the source tree. It is made with mmdebstrap
# from the Debian mirror that this machine's apt already uses, as root;
# otherwise the command to run is printed. Safe to run again: a finished
# root is left as it is.
set -euo pipefail
here=$(dirname "$(realpath "$0")")
# shellcheck source=roots.sh
. "$here/roots.sh"

root=${1:-$(plainsh_cache)/$("$here/matrix.py" wines wine10 root)}
suite=trixie
include=wine,wine32,wine64,ca-certificates
stamp="$suite $include"

made() { root_wine "$root" && root_made "$root" "$stamp"; }
made && { root_home "$root"; exit 0; }

if [ "$(id -u)" -ne 0 ]; then
  echo "plainsh's Wine 10 tests need Wine 10 in $root; run as root:" >&2
  echo "  sudo scripts/bootstrap.sh test" >&2
  exit 1
fi
for tool in mmdebstrap bwrap; do
  command -v $tool >/dev/null || {
    echo "wine10-root.sh: missing $tool (scripts/bootstrap.sh test installs it)" >&2
    exit 1
  }
done

# mmdebstrap PART LOG
debootstrap_wine10() {
  echo "Making the Wine 10 root file system in $root (about a minute)" >&2
  mmdebstrap --variant=apt --architectures=amd64,i386 "--include=$include" \
    "$suite" "$1" "deb $("$here/debian-mirror.sh") $suite main" >"$2" 2>&1
}
root_make "$root" "$stamp" debootstrap_wine10
root_home "$root"
