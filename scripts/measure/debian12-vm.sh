#!/usr/bin/env bash
# Boots a Debian 12 virtual machine with Debian 12's own kernel and runs
# there, from a fresh clone of this repository's HEAD, what a contributor's
# Debian 12 shows: debian12-vm.sh [JOB]
# JOB (by default `lanes demo`) is a list of steps, run in order as root:
#   lanes    with bubblewrap installed, as the test set has it, the arm64
#            lane's check before and after `apt-get install
#            qemu-user-static binfmt-support`, with the host's arm64 Wine
#            root shared read-only (making one under emulation would take
#            hours), and the machine's qemu-aarch64 registration;
#   demo     `make demo`, timed.
# It prints what the machine printed and writes it to build/debian12-vm/.
# A measurement, not a test: under qemu's emulation everything is slow
# (where KVM is nested and paravirtual, a standard kernel does not boot
# under it, so the machine is emulated).
#
# The root file system is made once with mmdebstrap from this machine's
# Debian mirror and apt options, with the kernel, and kept in plainsh's
# cache as a sparse ext4 image; each run boots a copy-on-write overlay of
# it. Needs root; installs qemu-system-x86, qemu-utils, mmdebstrap and
# e2fsprogs when they are missing.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=../env/roots.sh
. "$here/scripts/env/roots.sh"
[ "$(id -u)" -eq 0 ] || { echo "debian12-vm.sh: run as root" >&2; exit 1; }
[ $# -gt 0 ] || set -- lanes demo
missing=()
for tool in qemu-system-x86_64:qemu-system-x86 qemu-img:qemu-utils \
            mmdebstrap:mmdebstrap mke2fs:e2fsprogs; do
  command -v "${tool%%:*}" >/dev/null || missing+=("${tool#*:}")
done
if [ ${#missing[@]} -ne 0 ]; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
    "${missing[@]}" >/dev/null
fi

cache=$(plainsh_cache)
root=$cache/debian12-vm
packages=systemd-sysv,udev,linux-image-amd64,initramfs-tools,ca-certificates,git,make,iproute2,procps
stamp="bookworm $packages"
# The root, and the disk image made of it beside: PART LOG
debootstrap_vm() {
  echo "Making the Debian 12 virtual machine's root in $root (minutes)" >&2
  # The machine's apt options and extra certificates (a proxy of its own
  # may stand between it and the mirror); a job that runs at boot from
  # the shared folder `job`, then powers off; networking by DHCP through
  # qemu's user network, whose DNS is 10.0.2.3; no apt timers.
  mmdebstrap --variant=apt "--include=$packages" \
    --customize-hook='copy-in /etc/apt/apt.conf.d /etc/apt' \
    --customize-hook='mkdir -p "$1/usr/local/share/ca-certificates"' \
    --customize-hook='cp /usr/local/share/ca-certificates/*.crt "$1/usr/local/share/ca-certificates/" 2>/dev/null || true' \
    --customize-hook='chroot "$1" update-ca-certificates >/dev/null' \
    --customize-hook='printf "[Match]\nName=en*\n[Network]\nDHCP=yes\n" >"$1/etc/systemd/network/50-dhcp.network"' \
    --customize-hook='chroot "$1" systemctl enable systemd-networkd >/dev/null 2>&1' \
    --customize-hook='echo "nameserver 10.0.2.3" >"$1/etc/resolv.conf"' \
    --customize-hook='chroot "$1" systemctl mask apt-daily.timer apt-daily-upgrade.timer >/dev/null 2>&1' \
    --customize-hook='printf "%s\n" "mkdir -p /job" "mount -t 9p -o trans=virtio,version=9p2000.L job /job" "/bin/bash /job/job.sh >/job/output 2>&1" "echo \$? >/job/status" "systemctl --no-block poweroff" >"$1/usr/local/sbin/plainsh-job"' \
    --customize-hook='printf "%s\n" "[Unit]" "After=network-online.target" "Wants=network-online.target" "[Service]" "Type=oneshot" "ExecStart=/bin/sh /usr/local/sbin/plainsh-job" "[Install]" "WantedBy=multi-user.target" >"$1/etc/systemd/system/plainsh-job.service"' \
    --customize-hook='chroot "$1" systemctl enable plainsh-job.service systemd-networkd-wait-online.service >/dev/null 2>&1' \
    --customize-hook='chroot "$1" passwd -d root >/dev/null' \
    bookworm "$1" "deb $("$here/scripts/env/debian-mirror.sh") bookworm main" >"$2" 2>&1 &&
    mke2fs -q -t ext4 -d "$1" "$cache/debian12-vm.raw" 40G
}
disk_there() { [ -e "$cache/debian12-vm.raw" ]; }
root_make "$root" "$stamp" debootstrap_vm disk_there

out=$here/build/debian12-vm
rm -rf "$out"
mkdir -p "$out/job"
git -C "$here" bundle create -q "$out/job/plainsh.bundle" HEAD
qemu-img create -q -f qcow2 -b "$cache/debian12-vm.raw" -F raw "$out/overlay.qcow2"
{
  echo 'set -u'
  echo 'step() { echo; echo "## $*"; }'
  echo 'step uname -r; uname -r'
  echo 'git clone -q /job/plainsh.bundle /tmp/plainsh && cd /tmp/plainsh'
  echo 'mkdir -p /cache && mount -t 9p -o trans=virtio,version=9p2000.L,ro cache /cache'
  echo 'lanes() { PLAINSH_WINE_ARM64_ROOT=/cache/wine-arm64 scripts/lanes.sh check arm64; }'
  for step in "$@"; do
    case $step in
    lanes)
      # bubblewrap, which the test set has; then the machine as it comes.
      echo 'step "installing bubblewrap"; { apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q bubblewrap; } >/tmp/install.log 2>&1; echo "status $?"'
      echo 'step "the arm64 lane, as the machine comes"; lanes'
      echo 'step "installing qemu-user-static binfmt-support"; s=$(date +%s); DEBIAN_FRONTEND=noninteractive apt-get install -y -q qemu-user-static binfmt-support >/tmp/install.log 2>&1; echo "status $?, $(( $(date +%s) - s )) s"; tail -n 3 /tmp/install.log'
      echo 'step "the registration"; cat /proc/sys/fs/binfmt_misc/qemu-aarch64'
      echo 'step "the arm64 lane, after the install"; scripts/env/arm64-run.sh --how /cache/wine-arm64.qemu; lanes'
      ;;
    demo)
      echo 'step "make demo"; s=$(date +%s); make demo; echo "status $?, $(( $(date +%s) - s )) s"'
      ;;
    *) echo "debian12-vm.sh: no step $step (lanes, demo)" >&2; exit 2 ;;
    esac
  done
} >"$out/job/job.sh"

echo "Booting Debian 12 ($(ls "$root"/boot/vmlinuz-* | sed 's/.*vmlinuz-//')) under emulation" >&2
start=$(date +%s)
# SMAP off: Debian 12's qemu reads a 32-bit program's IRET frame as a
# kernel access, and with SMAP every Wine program oopses the guest.
timeout 7200 qemu-system-x86_64 -accel tcg,thread=multi -cpu max,smap=off \
  -smp "$(nproc)" -m 8G -nographic -no-reboot \
  -kernel "$root/vmlinuz" -initrd "$root/initrd.img" \
  -append "root=/dev/vda rw console=ttyS0 quiet" \
  -drive "file=$out/overlay.qcow2,if=virtio" \
  -netdev user,id=net -device virtio-net-pci,netdev=net \
  -virtfs "local,path=$out/job,mount_tag=job,security_model=none" \
  -virtfs "local,path=$cache,mount_tag=cache,security_model=none,readonly=on" \
  >"$out/console.log" 2>&1 || true
echo "The machine ran $(( $(date +%s) - start )) s; its job's status: $(cat "$out/job/status" 2>/dev/null || echo none)" >&2
cat "$out/job/output" 2>/dev/null || { tail -n 40 "$out/console.log"; exit 1; }
