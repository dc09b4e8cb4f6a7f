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
# The platform failing the program, which is then run once more, as said
# in the line that make test's closing report collects: Wine's launcher,
# seen under load to fail now and then before the program ran, and Wine 8's
# server, seen once in many runs to crash under a program (wine.sh's watch
# then names the server that ended, and ends the program's processes).
launcher='ShellExecuteEx failed: Internal error'
lost='the Wine server of the [^ ]+ prefix .* \(process [0-9]+ ended\)'
if [ $status -ne 0 ]; then
  why=
  if grep -q "$launcher" "$err"; then
    why="Wine's launcher said \"$launcher\""
  elif grep -qE "$lost" "$err"; then
    why="the Wine server ended under the program, $(grep -oE "process [0-9]+ ended" "$err" | head -1)"
    ! grep -q '^wineserver crashed' "$err" || why="$why: it crashed"
  fi
  if [ -n "$why" ]; then
    echo "plainsh-retry: $why"
    "${wine[@]}" wine "$@" </dev/null >"$out" 2>"$err"
    status=$?
  fi
fi
cat "$out"
# Wine 10 says this at every start, of the Unix session it has none of.
grep -v '^error: XDG_RUNTIME_DIR is invalid or not set in the environment\.$' "$err" >&2
rm -f "$out" "$err"
exit $status
