#!/usr/bin/env bash
# Checks the built plainsh.exe: check_image.sh IMAGE OBJDUMP WINDRES VERSION
# PE32 for i386, a console program for Windows 3.10 and later, KERNEL32.dll
# its only import, hardening flags, no timestamp, the version resource, the
# manifest, and at most 4608 bytes.
set -u
image=$1 objdump=$2 windres=$3 version=$4
failures=0
check() {  # check WHAT COMMAND...
  local what=$1
  shift
  if "$@"; then
    echo "ok: $what"
  else
    echo "FAILED: $what"
    failures=$((failures + 1))
  fi
}
has() { grep -qE -- "$1" <<<"$2"; }

headers=$("$objdump" -p "$image") || { echo "FAILED: cannot read $image"; exit 1; }
resource=$("$windres" -i "$image" -O rc 2>&1)
spaced=${version//./, }
flags=$(awk '/^DllCharacteristics/ { print $2 }' <<<"$headers")
size=$(stat -c %s "$image")

check "PE32 for i386" has 'file format pei-i386' "$headers"
check "console subsystem" has '^Subsystem[[:space:]]+00000003' "$headers"
check "subsystem version 3.10" has \
  '^MajorSubsystemVersion[[:space:]]+3$' "$headers"
check "subsystem minor version 10" has \
  '^MinorSubsystemVersion[[:space:]]+10$' "$headers"
check "KERNEL32.dll is the only import" \
  test "$(grep 'DLL Name:' <<<"$headers" | awk '{ print $3 }')" = KERNEL32.dll
check "no link timestamp" has '^Time/Date[[:space:]]+Thu Jan  1 00:00:00 1970' \
  "$headers"
check "dynamic base (0x40), NX (0x100), no SEH (0x400) in $flags" \
  test $((0x$flags & 0x540)) -eq $((0x540))
check "at most 4608 bytes ($size)" test "$size" -le 4608
check "FILEVERSION $spaced" has "^ FILEVERSION $spaced\$" "$resource"
check "PRODUCTVERSION $spaced" has "^ PRODUCTVERSION $spaced\$" "$resource"
for value in "FileVersion\", \"$spaced\"" "ProductVersion\", \"$spaced\"" \
  'ProductName", "plainsh"' 'InternalName", "plainsh"' \
  'OriginalFilename", "plainsh.exe"' 'FileDescription", "[^"]+"' \
  'CompanyName", "[^"]+"' 'LegalCopyright", "[^"]+"'; do
  check "resource string $value" has "VALUE \"$value" "$resource"
done

check "manifest" "$(dirname "$0")/check_manifest.py" "$image"

echo "$failures failed"
[ "$failures" -eq 0 ]
