#!/usr/bin/env bash
# Checks a built plainsh.exe or plainsh-status.exe, by its file name:
# check_image.sh IMAGE ARCH OBJDUMP WINDRES VERSION
# ARCH i386: PE32, a console program for Windows 3.10 and later, dynamic
# base, NX and no SEH. ARCH x64: PE32+ for AMD64, a console program for
# Windows 5.02 (the first 64-bit Windows) and later, dynamic base with
# high-entropy addresses and NX. ARCH arm64: the same for ARM64 and Windows
# 6.02, read with LLVM's objdump and, for the resource, pe_resources.py,
# since binutils cannot read it. All: KERNEL32.dll the only import, with
# the functions that program calls (src/kernel32.def: nine, and
# four more for plainsh-status.exe), no timestamp, the version
# resource with the program's own name, the manifest, and at most 4608
# bytes for plainsh.exe, 6144 for plainsh-status.exe, whose line on a failed
# start costs it up to three sectors (docs/costs.md).
set -u
image=$1 arch=$2 objdump=$3 windres=$4 version=$5
program=$(basename "$image" .exe)
# shellcheck source=tests/image/checks.sh
. "$(dirname "$0")/checks.sh"
has() { grep -qE -- "$1" <<<"$2"; }

case $arch in
i386) format=pei-i386 magic=010b subsystem=3.10 flags_wanted=0x540 ;;
x64) format=pei-x86-64 magic=020b subsystem=5.02 flags_wanted=0x160 ;;
arm64) format=coff-arm64 magic=020b subsystem=6.02 flags_wanted=0x160 ;;
*) echo "FAILED: no such architecture: $arch"; exit 1 ;;
esac
headers=$("$objdump" -p "$image") || { echo "FAILED: cannot read $image"; exit 1; }
if [ "$arch" = arm64 ]; then
  resource=$("$(dirname "$0")/pe_resources.py" version "$image" 2>&1)
else
  resource=$("$windres" -i "$image" -O rc 2>&1)
fi
spaced=${version//./, }
flags=$(awk '/^DllCharacteristics/ { print $2 }' <<<"$headers")
size=$(stat -c %s "$image")
# An import is a hint and a name under its DLL; binutils put its address
# before them.
imports=$(awk '/DLL Name:/ { dll = $3 }
  /^(\t[0-9a-f]+\t)? +[0-9]+ +[A-Za-z]/ { print dll "!" $NF }' <<<"$headers" |
  sort | paste -sd ' ')
wanted_imports=$(awk -v program="$program.exe" '
  listed && NF && (NF == 1 || $3 == program) { print "KERNEL32.dll!" $1 }
  /^EXPORTS/ { listed = 1 }' "$(dirname "$0")/../../src/kernel32.def" |
  sort | paste -sd ' ')

check "$format" has "file format $format\$" "$headers"
check "optional header magic $magic" has "^Magic[[:space:]]+$magic" "$headers"
check "console subsystem" has '^Subsystem[[:space:]]+00000003' "$headers"
check "subsystem version $subsystem" has \
  "^MajorSubsystemVersion[[:space:]]+${subsystem%.*}\$" "$headers"
check "subsystem minor version ${subsystem#*.}" has \
  "^MinorSubsystemVersion[[:space:]]+$((10#${subsystem#*.}))\$" "$headers"
check "KERNEL32.dll is the only import" \
  test "$(grep 'DLL Name:' <<<"$headers" | awk '{ print $3 }')" = KERNEL32.dll
check "$program's functions: $imports" test "$imports" = "$wanted_imports"
check "no link timestamp" has '^Time/Date[[:space:]]+Thu Jan  1 00:00:00 1970' \
  "$headers"
check "DLL characteristics $flags_wanted in $flags" \
  test $((0x$flags & flags_wanted)) -eq $((flags_wanted))
most=4608
[ "$program" = plainsh ] || most=6144
check "at most $most bytes ($size)" test "$size" -le "$most"
check "FILEVERSION $spaced" has "^ FILEVERSION $spaced\$" "$resource"
check "PRODUCTVERSION $spaced" has "^ PRODUCTVERSION $spaced\$" "$resource"
for value in "FileVersion\", \"$spaced\"" "ProductVersion\", \"$spaced\"" \
  'ProductName", "plainsh"' "InternalName\", \"$program\"" \
  "OriginalFilename\", \"$program.exe\"" "FileDescription\", \"$program, [^\"]+\"" \
  'CompanyName", "[^"]+"' 'LegalCopyright", "[^"]+"'; do
  check "resource string $value" has "VALUE \"$value" "$resource"
done

check "manifest" "$(dirname "$0")/check_manifest.py" "$image"

echo "$failures failed"
[ "$failures" -eq 0 ]
