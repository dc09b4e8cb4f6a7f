#!/usr/bin/env bash
# Measures what each make target costs a newcomer: measure-targets.sh
# [TARGET...] (build dist demo bench fuzz by default; test too if named).
# Each target runs from a fresh clone of this repository's HEAD, in a fresh
# copy of a clean Debian 12 root file system (only git, make and
# ca-certificates beyond apt), entered as root with bubblewrap; then once
# more, with no network for build and dist. Prints a Markdown table: the
# packages the target installed and their size, the root file systems it
# made, and its seconds, first and second run.
#
# The clean root is made once with mmdebstrap from this machine's Debian
# mirror and kept in plainsh's cache (XDG_CACHE_HOME, then HOME), outside
# the tree, like Wine 10's. Needs root, mmdebstrap and bwrap
# (scripts/bootstrap.sh test installs both).
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=../env/roots.sh
. "$here/scripts/env/roots.sh"
[ $# -gt 0 ] || set -- build dist demo bench fuzz
[ "$(id -u)" -eq 0 ] || { echo "measure-targets.sh: run as root" >&2; exit 1; }
for tool in mmdebstrap bwrap; do
  command -v $tool >/dev/null ||
    { echo "measure-targets.sh: $tool is missing" >&2; exit 1; }
done

clean=$(plainsh_cache)/bookworm-clean
include=git,make,ca-certificates
stamp="bookworm $include"
debootstrap_clean() {  # PART LOG
  echo "Making a clean Debian 12 root in $clean" >&2
  mmdebstrap --variant=apt --include=$include bookworm "$1" \
    "deb $("$here/scripts/env/debian-mirror.sh") bookworm main" >"$2" 2>&1
}
root_make "$clean" "$stamp" debootstrap_clean

scratch=$(mktemp -d "${TMPDIR:-/var/tmp}/plainsh-measure.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# Runs a command as root inside ROOT, with or without the network: in a
# mount namespace of its own, ROOT as its root, with the machine's /proc and /dev
# (the arm64 tests mount a binfmt_misc in a user namespace there, which
# bwrap's mounts refuse), and a clean environment.
inside() {  # inside ROOT NET COMMAND
  local root=$1 net=$2
  shift 2
  local flags=(--mount --propagation private --fork) trust=
  local env=(HOME=/root LANG=C.UTF-8
             PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin)
  [ "$net" = yes ] || flags+=(--net)
  # A machine that reaches the registries through a proxy of its own names
  # the proxy's certificate for Node.js: npm inside needs it too.
  if [ -f "${NODE_EXTRA_CA_CERTS:-}" ]; then
    trust=$NODE_EXTRA_CA_CERTS
    env+=(NODE_EXTRA_CA_CERTS=/run/machine-ca.crt)
  fi
  unshare "${flags[@]}" -- /bin/sh -eu -c '
    root=$1 trust=$2
    shift 2
    mount --rbind /proc "$root/proc"
    mount --rbind /dev "$root/dev"
    touch "$root/etc/resolv.conf"
    mount --bind /etc/resolv.conf "$root/etc/resolv.conf"
    if [ -n "$trust" ]; then
      touch "$root/run/machine-ca.crt"
      mount --bind "$trust" "$root/run/machine-ca.crt"
    fi
    # pivot_root rather than chroot, in which no user namespace can be made.
    mount --rbind "$root" "$root"
    cd "$root"
    mkdir -p .old-root
    pivot_root . .old-root
    # The clean root may have no umount yet: the old root then stays.
    if command -v umount >/dev/null; then umount -l /.old-root && rmdir /.old-root; fi
    cd /root/plainsh
    exec env -i "$@"
  ' sh "$root" "$trust" "${env[@]}" "$@" </dev/null
}

# The packages' installed size in KiB, and how many there are.
package_kib() { inside "$1" no dpkg-query -W -f='${Installed-Size}\n' | awk '{ s += $1 } END { print s }'; }
package_count() { inside "$1" no dpkg-query -W -f='${binary:Package}\n' | wc -l; }

seconds() {  # seconds ROOT NET TARGET: the run's seconds, or "failed"
  local start end
  start=$(date +%s.%N)
  if inside "$1" "$2" make "$3" >>"$scratch/$3.log" 2>&1; then
    end=$(date +%s.%N)
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.0f", b - a }'
  else
    echo failed
  fi
}

echo "| target | packages installed | their size | root file systems made | first run | second run |"
echo "|---|---|---|---|---|---|"
for target in "$@"; do
  root=$scratch/$target
  cp -a "$clean" "$root"
  git clone -q "$here" "$root/root/plainsh"
  kib=$(package_kib "$root")
  count=$(package_count "$root")
  first=$(seconds "$root" yes "$target")
  # build and dist must work offline once their packages are installed.
  net=yes
  case $target in build | dist) net=no ;; esac
  second=$(seconds "$root" $net "$target")
  [ "$first" != failed ] && [ "$second" != failed ] ||
    tail -n 30 "$scratch/$target.log" >&2
  [ "$net" = yes ] || second="$second s, offline"
  [ "$net" = no ] || second="$second s"
  more=$(($(package_count "$root") - count))
  mb=$((($(package_kib "$root") - kib) / 1024))
  roots=()
  for kind in wine10:"Wine 10's" wine-arm64:"arm64 Wine's"; do
    folder=$root/root/.cache/plainsh/${kind%%:*}
    [ -d "$folder" ] || continue
    parts=("$folder")
    [ ! -e "$folder.qemu" ] || parts+=("$folder.qemu")
    size=$(du -smc "${parts[@]}" | tail -n 1 | cut -f 1)
    roots+=("${kind#*:}, $size MB")
  done
  [ ${#roots[@]} -ne 0 ] || roots=(none)
  made=$(printf '%s; ' "${roots[@]}")
  made=${made%; }
  echo "| \`make $target\` | $more | $mb MB | $made | $first s | $second |"
  rm -rf "$root"
done
