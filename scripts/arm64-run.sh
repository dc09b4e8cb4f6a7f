#!/usr/bin/env bash
# Runs one command in which arm64 Linux programs run, through qemu-user:
# arm64-run.sh QEMU COMMAND ARGS...
# QEMU is qemu-aarch64-static. The command runs as root in user, mount and
# PID namespaces of its own, where a binfmt_misc of their own hands every
# arm64 program to QEMU; the machine's binfmt_misc is never touched. When
# the command ends, every process it started ends with it.
# QEMU_CPU: Debian's arm64 Wine is built for branch target identification,
# and under qemu's default processor its system call dispatch traps on an
# illegal instruction over and over; cortex-a72, which has no BTI, runs it.
set -euo pipefail

if [ "${1:-}" = --inside ]; then
  # In the namespaces, once the outside has written the ID maps.
  fifo=$2 qemu=$3
  shift 3
  read -r _ <"$fifo"
  mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
  # The ELF header of an arm64 executable, and which of its bytes count.
  magic='\x7fELF\x02\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\xb7\x00'
  mask='\xff\xff\xff\xff\xff\xff\xff\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
  # F: QEMU is opened now, so it need not be inside a root file system.
  # The name is the one mmdebstrap looks for to know that.
  printf '%s' ":qemu-aarch64:M::$magic:$mask:$qemu:F" \
    >/proc/sys/fs/binfmt_misc/register
  exec "$@"
fi

[ $# -ge 2 ] || { echo "usage: arm64-run.sh QEMU COMMAND ARGS..." >&2; exit 2; }
qemu=$(realpath "$1")
shift
[ -x "$qemu" ] || { echo "arm64-run.sh: no $qemu: run scripts/wine-arm64-root.sh" >&2; exit 2; }
[ "$(id -u)" -eq 0 ] || { echo "arm64-run.sh: needs root, for the ID maps" >&2; exit 2; }
export QEMU_CPU=cortex-a72

fifo=$(mktemp -u)
mkfifo "$fifo"
trap 'rm -f "$fifo"' EXIT
# The map of the new user namespace is written from here, as only root
# outside it may map more than one ID; the command waits on the FIFO.
# Its standard input, which a job in the background would lose (none
# becomes /dev/null).
{ exec 3<&0; } 2>/dev/null || exec 3</dev/null
unshare --user --mount --pid --fork --mount-proc --kill-child -- \
  "$0" --inside "$fifo" "$qemu" "$@" <&3 3<&- &
pid=$!
trap 'kill $pid 2>/dev/null; rm -f "$fifo"' EXIT
trap 'exit 143' TERM INT
own=$(readlink /proc/$$/ns/user)
for _ in $(seq 1000); do
  namespace=$(readlink /proc/$pid/ns/user 2>/dev/null) || break
  [ "$namespace" = "$own" ] || break
  sleep 0.005
done
echo '0 0 65536' >/proc/$pid/uid_map
echo '0 0 65536' >/proc/$pid/gid_map
echo go >"$fifo"
status=0
wait $pid || status=$?
trap - EXIT
rm -f "$fifo"
exit $status
