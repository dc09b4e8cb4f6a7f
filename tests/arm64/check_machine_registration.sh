#!/usr/bin/env bash
# The arm64 lane's way on Linux before 6.7, tried on any kernel that gives a
# user namespace a binfmt_misc of its own: check_machine_registration.sh
# SOURCE_DIR ROOT. In such a namespace, a binfmt_misc stands in for the
# machine's, registered as Debian's qemu-user-static and binfmt-support
# register qemu (an entry named qemu-aarch64 for arm64 ELF programs, with
# the F flag), and arm64-run.sh is told to take the machine's registration:
# an arm64 program of ROOT runs there, as the tests run Wine, and
# registrations that are not sound are refused.
set -eu
if [ "${1:-}" = --inside ]; then
  run=$2 qemu=$3 root=$4 in_root=$5
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  magic='\x7fELF\x02\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\xb7\x00'
  mask='\xff\xff\xff\xff\xff\xff\xff\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
  binfmt=/proc/sys/fs/binfmt_misc
  # Before Linux 6.7 there is no such stand-in: the lane then takes the
  # machine's own registration, and this is skipped.
  mount -t binfmt_misc binfmt_misc $binfmt 2>/dev/null || { echo "no binfmt_misc of a namespace's own here"; exit 77; }
  register() { printf '%s' ":qemu-aarch64:M::$magic:$mask:$1:$2" >$binfmt/register; }
  export PLAINSH_ARM64_BINFMT=machine
  failed=0
  # Refused is arm64-run.sh's own status 3, with its reason; any other
  # failure is no refusal.
  expect() {  # expect WHAT WANT(runs|refused)
    local got said status=0
    said=$(WINEPREFIX=$scratch/prefix "$run" "$qemu" "$in_root" "$root" /usr/bin/true 2>&1) || status=$?
    case $status in
    0) got=runs ;;
    3) got=refused ;;
    *) got="status $status" ;;
    esac
    if [ "$got" = "$2" ]; then
      echo "ok: $1: $got${said:+ ($said)}"
    else
      echo "FAILED: $1: $got, want $2: $said"
      failed=1
    fi
  }
  expect "no registration" refused
  register "$qemu" ""
  expect "a registration without the F flag" refused
  echo -1 >$binfmt/qemu-aarch64
  # F opens the interpreter now: the copy is gone from its path after.
  copy=$(mktemp -d)
  cp "$qemu" "$copy/qemu-aarch64-static"
  register "$copy/qemu-aarch64-static" F
  rm -rf "$copy"
  expect "a registration whose interpreter is no longer there" refused
  echo -1 >$binfmt/qemu-aarch64
  register "$qemu" F
  echo 0 >$binfmt/qemu-aarch64
  expect "a disabled registration" refused
  echo 1 >$binfmt/qemu-aarch64
  expect "an enabled registration with the F flag" runs
  "$run" --how "$qemu" | sed 's/^/how: /'
  exit $failed
fi
source_dir=$1 root=$2
exec unshare --user --map-root-user --mount --pid --fork --mount-proc --kill-child -- \
  "$0" --inside "$source_dir/scripts/env/arm64-run.sh" "$root.qemu" "$root" \
  "$source_dir/scripts/env/root-run.sh"
