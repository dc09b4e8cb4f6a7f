#!/usr/bin/env bash
# Installs the Debian packages that one make target needs, and for `test`
# Wine 10's root file systems too, x86 and arm64 (env/wine10-root.sh,
# env/wine-arm64-root.sh): bootstrap.sh [--now PART] SET...
# SET is a make target: build, dist, demo, bench, fuzz or test. Each set
# is what its target uses and no more, so a later target installs only the
# difference. Quick when nothing is missing; as root it uses apt-get, and
# otherwise it prints the one command to run and stops. With --now, root
# installs only what PART (a set, or x86 or arm64) is missing: `make build`
# installs the arm64 tools while it builds the x86 images. A root file
# system that cannot be made here fails only its own lane of the tests
# (scripts/lanes.sh says so at the end of make test); under sudo the roots
# go into the invoking user's cache, for that user's make test.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

declare -A sets
# The x86 images: both cross compilers (the posix ones, which GoogleTest
# needs later) with their binutils and windres, and CMake. The arm64 image:
# clang with lld and the LLVM tools, the MinGW-w64 headers, and the x86-64
# GCC's C++ headers, whose <cstddef> serves (cmake/aarch64-w64-mingw32-clang.cmake).
sets[x86]="g++-mingw-w64-i686-posix binutils-mingw-w64-i686
  g++-mingw-w64-x86-64-posix cmake make"
sets[arm64]="clang lld llvm mingw-w64-common g++-mingw-w64-x86-64-posix
  cmake make"
sets[build]="${sets[x86]} ${sets[arm64]}"
# The archives need Python; the signed ones osslsigncode, and its test
# openssl.
sets[dist]="${sets[build]} python3 osslsigncode openssl"
# Wine 8 for the i386 image in a 32-bit prefix, and Python, which reads
# the prefix's facts from tests/matrix.json.
sets[demo]="${sets[x86]} wine wine32:i386 python3"
# Both x86 images under Wine, and the split and join timed natively.
sets[bench]="${sets[demo]} wine64 g++ libbenchmark-dev"
# The host tests and fuzz targets, built with clang and its fuzzer runtime.
sets[fuzz]="cmake make clang libclang-rt-14-dev googletest"
# Everything: every preset's tests and static checks (shellcheck, and
# pyflakes for the Python), the workflows' check (python3-yaml), the host
# programs' fetch (npm), and Wine 10 in
# root file systems of its own, one of them for arm64 (arch-test tells
# mmdebstrap that qemu runs its programs; mount, on most machines already,
# mounts their namespace's binfmt_misc).
sets[test]="${sets[dist]} ${sets[bench]} ${sets[fuzz]} libgtest-dev
  clang-format clang-tidy cppcheck shellcheck pyflakes3 python3-yaml jq git
  mmdebstrap bubblewrap arch-test mount"

now=
if [ "${1:-}" = --now ]; then
  now=$2
  shift 2
fi
[ $# -gt 0 ] || set -- test
packages=()
for set in "$@"; do
  [ -n "${sets[$set]:-}" ] || {
    echo "bootstrap.sh: no set $set (build, dist, demo, bench, fuzz, test, x86, arm64)" >&2
    exit 2
  }
  read -r -a more <<<"$(echo ${sets[$set]})"
  packages+=("${more[@]}")
done

# What is installed, by name and by name:architecture, in one query.
declare -A installed
while read -r status name arch; do
  [ "$status" != ii ] || installed[$name]=1 installed[$name:$arch]=1
done < <(dpkg-query -W -f='${db:Status-Abbrev} ${Package} ${Architecture}\n' \
  "${packages[@]%:i386}" 2>/dev/null || true)
missing=()
for p in "${packages[@]}"; do
  [ -n "${installed[$p]:-}" ] || missing+=("$p")
done
# npm fetches the Windows host programs that the tests run. Some machines
# have it from a Node.js package of their own; Debian's comes with nodejs.
if [[ " $* " == *" test "* ]] && ! command -v npm >/dev/null; then
  missing+=(npm)
fi
readarray -t missing < <(printf '%s\n' "${missing[@]}" | awk 'NF && !seen[$0]++')
i386=yes
if printf '%s\n' "${missing[@]}" | grep -q ':i386$'; then
  dpkg --print-foreign-architectures | grep -qx i386 || i386=no
fi

if [ ${#missing[@]} -ne 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    prepare="apt-get update"
    [ $i386 = yes ] || prepare="dpkg --add-architecture i386 && $prepare"
    echo "make $* needs ${missing[*]}; run as root:" >&2
    echo "  $prepare && apt-get install -y -q --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
  if [ -n "$now" ]; then
    declare -A part
    for p in ${sets[$now]}; do part[$p]=1; done
    first=() later=()
    for p in "${missing[@]}"; do
      if [ -n "${part[$p]:-}" ]; then first+=("$p"); else later+=("$p"); fi
    done
    [ ${#later[@]} -eq 0 ] || echo "Later, for make $*: ${later[*]}" >&2
    [ ${#first[@]} -ne 0 ] || exit 0
    missing=("${first[@]}")
  fi
  command=(apt-get install -y -q --no-install-recommends "${missing[@]}")
  # One install at a time, whoever else calls this now.
  exec 8>/run/lock/plainsh-bootstrap.lock
  flock 8
  echo "Installing for make $*: ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  [ $i386 = yes ] || dpkg --add-architecture i386
  log=$(mktemp)
  # Package lists that are there and know every package serve; when the
  # install fails with them, they are updated and it is tried once more.
  # So a second call in one make need not update them again.
  lists=no
  if [ $i386 = yes ] && compgen -G '/var/lib/apt/lists/*_Packages' >/dev/null; then
    lists=yes
  fi
  if ! { [ $lists = yes ] && "${command[@]}"; } >"$log" 2>&1 &&
     ! { apt-get update -q && "${command[@]}"; } >>"$log" 2>&1; then
    tail -n 30 "$log" >&2
    echo "bootstrap.sh: apt-get failed; its output is in $log" >&2
    exit 1
  fi
  rm -f "$log"
fi
if [[ " $* " == *" test "* ]]; then
  # Side by side: the arm64 root takes minutes, its packages' scripts
  # running under emulation. Each says what failed; its lane will not run.
  "$here/env/wine10-root.sh" || true &
  wine10=$!
  "$here/env/wine-arm64-root.sh" || true
  wait $wine10
fi
