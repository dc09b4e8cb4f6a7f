#!/usr/bin/env bash
# CTest's emulator for the Windows programs: wine-run.sh PREFIX PROGRAM ARGS...
# runs one program under Wine in the build's own prefix: PREFIX for 32-bit
# Windows, or PREFIX64 for 64-bit Windows when WINEARCH is win64.
#
# Wine's service processes start with a server's first program and outlive
# it, holding whatever output they inherited. So the program writes to files,
# copied out once it has ended, and CTest's pipes never reach Wine.
set -u
prefix=$1
shift
export WINEARCH=${WINEARCH:-win32}
case $WINEARCH in
win32) ;;
win64) prefix=${prefix}64 ;;
*) echo "wine-run.sh: WINEARCH must be win32 or win64" >&2; exit 2 ;;
esac
"$(dirname "$0")/wine-prefix.sh" "$prefix" || exit 2
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

out=$(mktemp)
err=$(mktemp)
wine "$@" </dev/null >"$out" 2>"$err"
status=$?
cat "$out"
cat "$err" >&2
rm -f "$out" "$err"
exit $status
