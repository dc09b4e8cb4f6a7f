#!/usr/bin/env bash
# Runs one command in which arm64 Linux programs run, through qemu-user:
# arm64-run.sh [--ids] QEMU COMMAND ARGS...       the command
# arm64-run.sh --how QEMU                         how it would run, or why not
# QEMU is qemu-aarch64-static. The command runs in PID and mount namespaces
# of its own, so that when it ends every process it started (a wineserver
# among them) ends with it. It is root there, in a user namespace that maps
# the caller alone; with --ids (mmdebstrap, which hands files to package
# users) as root with 65536 IDs, which only root outside may map.
#
# Where Linux gives a user namespace a binfmt_misc of its own (6.7 and
# later), the command gets one, in which QEMU runs every arm64 program; the
# machine's is never touched. Before 6.7 that mount is refused, and a
# registration that the machine already has serves, if it is sound: an
# enabled qemu-aarch64 entry for arm64 ELF programs, with an interpreter that
# is there, and the F flag, which opens the interpreter once, when it is
# registered, so that it serves inside any root (as Debian's
# qemu-user-static with binfmt-support registers it). Nothing is ever
# registered in the machine's binfmt_misc. Otherwise it exits with 3.
# PLAINSH_ARM64_BINFMT=machine takes the machine's registration even where a
# binfmt_misc of the namespace's own could be had (to try the way of older
# kernels on a newer one), and =own only the namespace's.
#
# QEMU_CPU: Debian's arm64 Wine is built for branch target identification,
# and under qemu's default processor its system call dispatch traps on an
# illegal instruction over and over; cortex-a72, which has no BTI, runs it.
set -euo pipefail

# The ELF header of an arm64 executable, and which of its bytes count.
magic='\x7fELF\x02\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\xb7\x00'
mask='\xff\xff\xff\xff\xff\xff\xff\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
binfmt=/proc/sys/fs/binfmt_misc

if [ "${1:-}" = --inside ]; then
  # In the namespaces: with --ids, once the outside has written the maps.
  qemu=$2
  shift 2
  [ -z "${PLAINSH_ARM64_FIFO:-}" ] || read -r _ <"$PLAINSH_ARM64_FIFO"
  unset PLAINSH_ARM64_FIFO
  mount -t binfmt_misc binfmt_misc $binfmt
  # The name is the one mmdebstrap looks for to know that qemu runs arm64.
  printf '%s' ":qemu-aarch64:M::$magic:$mask:$qemu:F" >$binfmt/register
  exec "$@"
fi

# The machine's sound registration for arm64 programs, if it has one.
machine_registration() {
  local entry hex_magic hex_mask interpreter
  hex_magic=$(printf "$magic" | od -An -tx1 | tr -d ' \n')
  hex_mask=$(printf "$mask" | od -An -tx1 | tr -d ' \n')
  [ "$(cat $binfmt/status 2>/dev/null)" = enabled ] || return 1
  for entry in "$binfmt"/*; do
    case ${entry##*/} in register | status) continue ;; esac
    grep -qx enabled "$entry" 2>/dev/null || continue
    grep -qx "offset 0" "$entry" && grep -qx "magic $hex_magic" "$entry" &&
      grep -qx "mask $hex_mask" "$entry" || continue
    grep -q '^flags: [A-Z]*F' "$entry" || continue
    interpreter=$(sed -n 's/^interpreter //p' "$entry")
    [ -x "$interpreter" ] || continue
    echo "$entry ($interpreter)"
    return 0
  done
  return 1
}

# Whether a user namespace here gets a binfmt_misc of its own.
own_binfmt() {
  unshare --user --map-root-user --mount --pid --fork --mount-proc -- \
    mount -t binfmt_misc binfmt_misc $binfmt 2>/dev/null
}

# How: "own", or "machine ENTRY"; or why not, with status 3.
how() {
  local registration want=${PLAINSH_ARM64_BINFMT:-}
  if [ "$want" != machine ] && own_binfmt; then
    echo own
  elif [ "$want" != own ] && registration=$(machine_registration); then
    echo "machine $registration"
  elif ! unshare --user --map-root-user --mount --pid --fork --mount-proc true 2>/dev/null; then
    echo "no user, mount and PID namespaces with their mounts can be made here"
    return 3
  else
    echo "Linux $(uname -r) gives a user namespace no binfmt_misc of its own" \
         "(6.7 and later do), and this machine's binfmt_misc has no sound" \
         "qemu-aarch64 registration"
    return 3
  fi
}

if [ "${1:-}" = --how ]; then
  how
  exit
fi
ids=no
if [ "${1:-}" = --ids ]; then
  ids=yes
  shift
fi
[ $# -ge 2 ] || { echo "usage: arm64-run.sh [--ids] QEMU COMMAND ARGS..." >&2; exit 2; }
qemu=$(realpath "$1")
shift
[ -x "$qemu" ] || { echo "arm64-run.sh: no $qemu: run scripts/env/wine-arm64-root.sh" >&2; exit 2; }
if [ $ids = yes ] && [ "$(id -u)" -ne 0 ]; then
  echo "arm64-run.sh: --ids needs root, for the ID maps" >&2
  exit 2
fi
export QEMU_CPU=cortex-a72
way=$(how) || { echo "arm64-run.sh: cannot run arm64 programs: $way" >&2; exit 3; }
namespaces=(--mount --pid --fork --mount-proc --kill-child)

if [ "${way%% *}" = machine ]; then
  # As root with the IDs, no user namespace is needed.
  [ $ids = yes ] || namespaces+=(--user --map-root-user)
  exec unshare "${namespaces[@]}" -- "$@"
fi
if [ $ids = no ]; then
  exec unshare --user --map-root-user "${namespaces[@]}" -- "$0" --inside "$qemu" "$@"
fi

# With the IDs: the maps of the new user namespace are written from here,
# while the command waits on a FIFO for them. Opened for reading and
# writing, the FIFO never blocks this side, even if the command has gone.
# The command's standard input, which a job in the background would lose
# (none becomes /dev/null).
folder=$(mktemp -d)
fifo=$folder/go
mkfifo "$fifo"
trap 'rm -rf "$folder"' EXIT
{ exec 3<&0; } 2>/dev/null || exec 3</dev/null
PLAINSH_ARM64_FIFO=$fifo unshare --user "${namespaces[@]}" -- \
  "$0" --inside "$qemu" "$@" <&3 3<&- &
pid=$!
exec 4<>"$fifo"
trap 'kill $pid 2>/dev/null || true; rm -rf "$folder"' EXIT
trap 'exit 143' TERM INT
own=$(readlink /proc/$$/ns/user)
namespace=$own
for _ in $(seq 1000); do
  namespace=$(readlink /proc/$pid/ns/user 2>/dev/null) || break
  [ "$namespace" = "$own" ] || break
  sleep 0.005
done
if [ "$namespace" = "$own" ] || ! kill -0 $pid 2>/dev/null; then
  kill $pid 2>/dev/null || true
  status=0
  wait $pid || status=$?
  echo "arm64-run.sh: the user namespace was not made (unshare: status $status)" >&2
  exit 3
fi
echo '0 0 65536' >/proc/$pid/uid_map
echo '0 0 65536' >/proc/$pid/gid_map
echo go >&4
status=0
wait $pid || status=$?
trap - EXIT
rm -rf "$folder"
exit $status
