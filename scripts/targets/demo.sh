#!/usr/bin/env bash
# Shows plainsh at work under Wine as a host application uses it:
# plainsh.exe OPTION COMMAND... with the example program greet.exe as the
# command, and the one thing that plainsh-status.exe does otherwise.
# demo.sh BUILD_DIR
set -u
build=$(cd "$1" && pwd)
wine=("$(dirname "$0")/../env/wine.sh" wine8-win32 "$build/wineprefix")
[ -e "$build/wineprefix/system.reg" ] ||
  echo "(creating the Wine prefix once: a few seconds)"
"${wine[@]}" || exit 1

run() {
  echo "\$ plainsh.exe$(printf ' %q' "$@")"
  # plainsh's standard error goes to a file, to show that nothing arrives there.
  "${wine[@]}" wine "$build/plainsh.exe" "$@" </dev/null 2>"$build/demo-stderr.txt" |
    sed 's/^/  stdout: /'
  local status=${PIPESTATUS[0]}
  echo "  exit status: $status"
  echo "  stderr: $(wc -c <"$build/demo-stderr.txt") bytes"
  echo
}

cd "$build" || exit 1
run -c greet.exe one two "three four"
run -c 'greet.exe one "two three"'
run -c "greet.exe one two"
run -c no-such-program.exe
run -c

# greet.exe ends with 3: plainsh-status.exe says so, plainsh.exe does not.
statuses=()
for program in plainsh plainsh-status; do
  "${wine[@]}" wine "$build/$program.exe" -c greet.exe </dev/null >/dev/null 2>&1
  statuses+=("$program.exe $?")
done
echo "greet.exe ended with 3: ${statuses[0]}, ${statuses[1]}"
