#!/usr/bin/env bash
# CTest's emulator for the Windows programs, and the tests' way to run one:
#   wine-run.sh [--tree WINDOWS] [--root ROOT] [--binds FOLDERS]
#               --prefixes WINDOWS=PREFIX,... PROGRAM ARGS...
# runs one program under Wine (wine.sh) in the build's own prefix of the
# test's Windows, one of --prefixes (the tree's, as tests/matrix.json
# names their folders); Wine 10's and arm64 Wine's are in ROOT, whose
# programs see FOLDERS (colons between). Which Windows is the test's:
# PLAINSH_WINDOWS, which a test sets for its lane, else the tree's (--tree).
# PLAINSH_WINE_LOCALE, a test's own locale, sets the ANSI code page
# (ja_JP.UTF-8 for 932); the caller's locale never does.
#
# Wine's service processes start with a server's first program and outlive
# it, holding whatever output they inherited. So the program writes to files,
# copied out once it has ended, and CTest's pipes never reach Wine.
set -u
tree='' root='' binds='' prefixes=''
while [ $# -ge 2 ]; do
  case $1 in
  --tree) tree=$2 ;;
  --root) root=$2 ;;
  --binds) binds=$2 ;;
  --prefixes) prefixes=,$2, ;;
  *) break ;;
  esac
  shift 2
done
windows=${PLAINSH_WINDOWS:-$tree}
prefix=${prefixes#*,"$windows"=}
if [ -z "$windows" ] || [ "$prefix" = "$prefixes" ]; then
  echo "wine-run.sh: no prefix of the Windows \"$windows\" (PLAINSH_WINDOWS or --tree) in --prefixes" >&2
  exit 2
fi
prefix=${prefix%%,*}
locale=()
[ -z "${PLAINSH_WINE_LOCALE:-}" ] || locale=(LC_ALL="$PLAINSH_WINE_LOCALE")
export PLAINSH_WINE_ROOT=$root PLAINSH_WINE_BINDS=$binds
wine=("$(dirname "$0")/wine.sh" "$windows" "$prefix" "${locale[@]}")
"${wine[@]}" || exit 2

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
