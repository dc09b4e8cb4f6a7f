#!/usr/bin/env bash
# Shows plainsh at work under Wine as a host application uses it:
# PROGRAM OPTION COMMAND... with the example program greet.exe as the
# command, what each program does when the command cannot start, and the
# one thing that plainsh-status.exe does otherwise. The README shows what it
# prints, and make test holds the two to each other.
# demo.sh BUILD_DIR, from any folder.
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd) || exit 1
prefix=$build/$("$here/../env/matrix.py" windows wine8-win32 prefix) || exit 1
wine=("$here/../env/wine.sh" wine8-win32 "$prefix")
[ -e "$prefix/system.reg" ] ||
  echo "(creating the Wine prefix once: a few seconds)"
"${wine[@]}" || exit 1

run() {  # run PROGRAM ARGS...
  local program=$1
  shift
  echo "\$ $program$(printf ' %q' "$@")"
  # plainsh's standard error goes to a file, to show what arrives there.
  "${wine[@]}" wine "$build/$program" "$@" </dev/null 2>"$build/demo-stderr.txt" |
    tr -d '\r' | sed 's/^/  stdout: /'
  local status=${PIPESTATUS[0]}
  if [ -s "$build/demo-stderr.txt" ]; then
    tr -d '\r' <"$build/demo-stderr.txt" | sed 's/^/  stderr: /'
  else
    echo "  stderr: nothing"
  fi
  echo "  exit status: $status"
  echo
}

cd "$build" || exit 1
run plainsh.exe -c greet.exe one two "three four"
run plainsh.exe -c 'greet.exe one "two three"'
run plainsh.exe -c no-such-program.exe
run plainsh-status.exe -c echo hello

# greet.exe ends with 3: plainsh-status.exe says so, plainsh.exe does not.
statuses=()
for program in plainsh plainsh-status; do
  "${wine[@]}" wine "$build/$program.exe" -c greet.exe </dev/null >/dev/null 2>&1
  statuses+=("$program.exe $?")
done
echo "greet.exe ended with 3: ${statuses[0]}, ${statuses[1]}"
