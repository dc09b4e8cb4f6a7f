#!/usr/bin/env bash
# Makes sure that a Wine prefix of the build's own exists, of the kind that
# WINEARCH names (win32 unless told): wine-prefix.sh PREFIX
# With wine64 installed a new prefix is 64-bit unless told otherwise, so the
# kind is always named. The prefix reports Windows 10, which Node.js needs.
# Programs started in parallel wait here while the first creates the prefix.
# With PLAINSH_WINE10_ROOT set, the prefix is Wine 10's, made inside that
# root (wine10.sh); with PLAINSH_PREFIX_ARM64_ROOT, arm64 Wine's in that
# root, through qemu-user (arm64-run.sh); else Wine 8's, through wine8.sh.
# The whole making runs in one start of that runner: each start of
# arm64-run.sh ends every process it started, the wineserver, which writes
# the registry, among them.
set -u
export WINEPREFIX=$1 WINEARCH=${WINEARCH:-win32} WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
here=$(dirname "$0")
wine=("$here/wine8.sh")
if [ -n "${PLAINSH_PREFIX_ARM64_ROOT:-}" ]; then
  wine=("$here/arm64-run.sh" "$PLAINSH_PREFIX_ARM64_ROOT.qemu" "$here/wine10.sh" "$PLAINSH_PREFIX_ARM64_ROOT")
elif [ -n "${PLAINSH_WINE10_ROOT:-}" ]; then
  wine=("$here/wine10.sh" "$PLAINSH_WINE10_ROOT")
fi
# A prefix is finished when its stamp is there: a wineboot that was killed
# halfway leaves a system.reg of its own, and such a prefix is made anew.
# Wine's service processes start with the prefix and outlive it: they get
# no output of anyone's to hold open, only the log's file. The server writes
# the registry files only as it ends, a few seconds after the last program.
stamp=$WINEPREFIX/.plainsh-prefix
log=$WINEPREFIX.log
flock "$WINEPREFIX.lock" sh -c '
  stamp=$1 log=$2
  shift 2
  [ -e "$stamp" ] && exit 0
  if [ -e "$WINEPREFIX" ]; then
    # Only a prefix, or what a wineboot left of one, is made anew.
    [ -e "$WINEPREFIX/system.reg" ] || [ -e "$WINEPREFIX/dosdevices" ] ||
      [ -z "$(ls -A "$WINEPREFIX")" ] ||
      { echo "$WINEPREFIX is no Wine prefix" >"$log"; exit 1; }
    rm -rf "$WINEPREFIX"
  fi
  "$@" sh -c "wine wineboot && wine winecfg /v win10 && wineserver -w" \
    </dev/null >"$log" 2>&1 && [ -e "$WINEPREFIX/system.reg" ] && touch "$stamp"
' sh "$stamp" "$log" "${wine[@]}" || {
  tail -n 20 "$log" >&2
  echo "cannot create the $WINEARCH Wine prefix $WINEPREFIX; its log is $log" >&2
  # On a full disk the server can end with status 0 without writing the
  # registry files.
  free=$(df -Pk "$(dirname "$WINEPREFIX")" | awk 'NR == 2 { print $4 }')
  [ "$free" -ge 1048576 ] || echo "only $((free / 1024)) MB are free there" >&2
  exit 2
}
kind=$(sed -n 's/^#arch=//p' "$WINEPREFIX/system.reg")
[ "$kind" = "$WINEARCH" ] || {
  echo "the Wine prefix $WINEPREFIX is $kind, not $WINEARCH: remove it" >&2
  exit 2
}
