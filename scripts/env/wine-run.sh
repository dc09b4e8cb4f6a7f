#!/usr/bin/env bash
# CTest's emulator for the Windows programs: wine-run.sh PREFIX PROGRAM ARGS...
# runs one program under Wine in the build's own prefix: PREFIX for 32-bit
# Windows, or PREFIX64 for 64-bit Windows when WINEARCH is win64. With
# PLAINSH_WINE10_ROOT set it is Wine 10, in that root file system, and the
# prefix is PREFIX64-wine10 (64-bit only). Else it is Debian 12's Wine 8,
# through wine8.sh.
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
wine=("$(dirname "$0")/wine8.sh")
if [ -n "${PLAINSH_WINE10_ROOT:-}" ]; then
  [ "$WINEARCH" = win64 ] || { echo "wine-run.sh: Wine 10 runs win64 prefixes only" >&2; exit 2; }
  prefix=$prefix-wine10
  wine=("$(dirname "$0")/wine10.sh" "$PLAINSH_WINE10_ROOT")
fi
"$(dirname "$0")/wine-prefix.sh" "$prefix" || exit 2
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

out=$(mktemp)
err=$(mktemp)
"${wine[@]}" wine "$@" </dev/null >"$out" 2>"$err"
status=$?
# Wine's launcher was seen under load to fail now and then before the
# program ran: it is run once more, and said in the line that make test's
# closing report collects.
launcher='ShellExecuteEx failed: Internal error'
if [ $status -ne 0 ] && grep -q "$launcher" "$err"; then
  echo "plainsh-retry: Wine's launcher said \"$launcher\""
  "${wine[@]}" wine "$@" </dev/null >"$out" 2>"$err"
  status=$?
fi
cat "$out"
# Wine 10 says this at every start, of the Unix session it has none of.
grep -v '^error: XDG_RUNTIME_DIR is invalid or not set in the environment\.$' "$err" >&2
rm -f "$out" "$err"
exit $status
