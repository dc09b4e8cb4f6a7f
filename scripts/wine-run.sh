#!/usr/bin/env bash
# CTest's emulator for the Windows programs: wine-run.sh PREFIX PROGRAM ARGS...
# runs one program under Wine in the build's own prefix.
#
# Wine's service processes start with a server's first program and outlive
# it, holding whatever output they inherited. So the program writes to files,
# copied out once it has ended, and CTest's pipes never reach Wine.
set -u
prefix=$1
shift
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

# Tests run in parallel: the first one creates the prefix, the others wait.
flock "$prefix.lock" sh -c \
  '[ -e "$WINEPREFIX/system.reg" ] || wine wineboot </dev/null >/dev/null 2>&1'

out=$(mktemp)
err=$(mktemp)
wine "$@" </dev/null >"$out" 2>"$err"
status=$?
cat "$out"
cat "$err" >&2
rm -f "$out" "$err"
exit $status
