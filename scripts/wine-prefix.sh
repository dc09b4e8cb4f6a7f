#!/usr/bin/env bash
# Makes sure that a Wine prefix of the build's own exists, of the kind that
# WINEARCH names (win32 unless told): wine-prefix.sh PREFIX
# With wine64 installed a new prefix is 64-bit unless told otherwise, so the
# kind is always named. The prefix reports Windows 10, which Node.js needs.
# Programs started in parallel wait here while the first creates the prefix.
# With PLAINSH_WINE10_ROOT set, the prefix is Wine 10's, made inside that
# root (wine10.sh).
set -u
export WINEPREFIX=$1 WINEARCH=${WINEARCH:-win32} WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
wine=()
[ -z "${PLAINSH_WINE10_ROOT:-}" ] ||
  wine=("$(dirname "$0")/wine10.sh" "$PLAINSH_WINE10_ROOT")
# Wine's service processes start with the prefix and outlive it: they get
# no output of anyone's to hold open. The server writes the registry files
# only as it ends, a few seconds after the last program. On a full disk it
# can end with status 0 without writing them: say how much room there is.
flock "$WINEPREFIX.lock" sh -c '[ -e "$WINEPREFIX/system.reg" ] || {
  "$@" wine wineboot && "$@" wine winecfg /v win10 && "$@" wineserver -w
} </dev/null >/dev/null 2>&1' sh "${wine[@]}" &&
  [ -e "$WINEPREFIX/system.reg" ] || {
  echo "cannot create the $WINEARCH Wine prefix $WINEPREFIX" \
    "($(df -Ph "$(dirname "$WINEPREFIX")" | awk 'NR == 2 { print $4 }') free there)" >&2
  exit 2
}
kind=$(sed -n 's/^#arch=//p' "$WINEPREFIX/system.reg")
[ "$kind" = "$WINEARCH" ] || {
  echo "the Wine prefix $WINEPREFIX is $kind, not $WINEARCH: remove it" >&2
  exit 2
}
