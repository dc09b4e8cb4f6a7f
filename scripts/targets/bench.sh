#!/usr/bin/env bash
# `make bench`: bench.sh WIN32_BUILD X64_BUILD HOST_BUILD [ROUNDS [STARTS_PER_ROUND]]
# Times process starts under Wine through each way of running a child: the
# i386 image in a 32-bit prefix, the x64 image in a 64-bit one, each with
# plainsh.exe and plainsh-status.exe against the floor runners and the
# others built for its own architecture. Shows each program's size and
# imports, then times the split and the join on the host.
# It only reports: no timing ever fails it.
set -eu
trap 'echo "bench.sh: failed (status $?): $BASH_COMMAND" >&2' ERR
here=$(cd "$(dirname "$0")" && pwd)
win32=$(cd "$1" && pwd)
x64=$(cd "$2" && pwd)
host=$(cd "$3" && pwd)
rounds=${4:-30}
per_round=${5:-5}

time_starts() {  # time_starts BUILD WINDOWS TRIPLE
  local build=$1
  local wine=("$here/../env/wine.sh" "$2" "$build/$("$here/../env/matrix.py" windows "$2" prefix)")
  "${wine[@]}"
  # A persistent server, so that no start pays for bringing Wine up. The one
  # that created the prefix, or that ran the tests, may still be ending, and
  # a second server does not start beside it.
  "${wine[@]}" wineserver -w
  "${wine[@]}" wineserver -p
  "${wine[@]}" wine "$build/bench_child.exe" </dev/null >/dev/null 2>&1

  echo "## $(basename "$build"): process starts under $("${wine[@]}" wine --version), $(nproc) cores, ${2#wine8-} prefix"
  echo
  "${wine[@]}" wine "$build/bench_driver.exe" "$rounds" "$per_round" </dev/null 2>&1
  "${wine[@]}" wineserver -k || true
  echo
  for program in plainsh plainsh-status; do
    echo "size of $program.exe: $(stat -c %s "$build/$program.exe") bytes"
    echo "imports: $("$3-objdump" -p "$build/$program.exe" |
      awk '/DLL Name:/ { dll = $3 } /^\t[0-9a-f]+\t +[0-9]+ +[A-Za-z]/ { print dll "!" $3 }' |
      paste -sd ' ')"
  done
  echo
}
time_starts "$win32" wine8-win32 i686-w64-mingw32
time_starts "$x64" wine8-win64 x86_64-w64-mingw32

echo "## Split and join on the host (time_per_byte in seconds)"
echo
"$host/bench/split_join_bench" --benchmark_min_time=0.05 2>&1
