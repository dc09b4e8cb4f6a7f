#!/usr/bin/env bash
# `make bench`: bench.sh WIN32_BUILD HOST_BUILD [ROUNDS [STARTS_PER_ROUND]]
# Times process starts under Wine through each way of running a child, shows
# plainsh's image size and imports, then times the split and the join on the
# host. It only reports: no timing ever fails it.
set -eu
trap 'echo "bench.sh: failed (status $?): $BASH_COMMAND" >&2' ERR
win32=$(cd "$1" && pwd)
host=$(cd "$2" && pwd)
rounds=${3:-30}
per_round=${4:-5}
export WINEPREFIX=$win32/wineprefix WINEARCH=win32 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
"$(dirname "$0")/wine-prefix.sh" "$WINEPREFIX"
# A persistent server, so that no start pays for bringing Wine up. The one
# that created the prefix, or that ran the tests, may still be ending, and a
# second server does not start beside it.
wineserver -w
wineserver -p
wine "$win32/bench_child.exe" </dev/null >/dev/null 2>&1

echo "## Process starts under $(wine --version), $(nproc) cores"
echo
wine "$win32/bench_driver.exe" "$rounds" "$per_round" </dev/null 2>&1
wineserver -k || true

echo
echo "## plainsh.exe"
echo
echo "size: $(stat -c %s "$win32/plainsh.exe") bytes"
echo "imports: $(i686-w64-mingw32-objdump -p "$win32/plainsh.exe" |
  awk '/DLL Name:/ { dll = $3 } /^\t[0-9a-f]+\t +[0-9]+ +[A-Za-z]/ { print dll "!" $3 }' |
  paste -sd ' ')"

echo
echo "## Split and join on the host (time_per_byte in seconds)"
echo
"$host/bench/split_join_bench" --benchmark_min_time=0.05 2>&1
