#!/usr/bin/env bash
# A Wine server that ends or stops while a test's program runs fails that
# test within a minute, and leaves none of its processes behind:
#   check_server_lost.sh WINDOWS kill|stop HANG WORK
# runs HANG (hang.exe, which waits for good with a process of its own)
# through wine.sh in a prefix of WORK, as a test runs a program, and once
# its grandchild runs, kills the prefix's wineserver (kill) or stops it
# (stop), once the watch has seen it run. wine.sh must then end with 125 within 60 seconds, saying the test,
# the Windows, the prefix, the server and the program, and no process of
# hang.exe may be left. The Windows's root, if it has one, is
# PLAINSH_WINE_ROOT.
set -u
windows=$1 how=$2 hang=$3 work=$4
here=$(cd "$(dirname "$0")/../.." && pwd)
prefix=$work/prefix
fail() { echo "FAILED: $*"; exit 1; }

# The processes of the prefix whose command line matches PATTERN, by their
# WINEPREFIX.
of_prefix() {
  local pid
  for pid in $(pgrep -f "$1"); do
    { tr '\0' '\n' <"/proc/$pid/environ"; } 2>/dev/null | grep -qx "WINEPREFIX=$prefix" &&
      echo "$pid"
  done
}
clean() {
  local pid
  for pid in $(of_prefix wineserver) $(of_prefix '.*'); do
    kill -CONT "$pid" 2>/dev/null
    kill -KILL "$pid" 2>/dev/null
  done
  rm -rf "$work"
}
rm -rf "$work"
mkdir -p "$work"
trap clean EXIT
cp "$hang" "$work/hang.exe"
"$here/scripts/env/wine.sh" "$windows" "$prefix" || fail "no $windows prefix"

PLAINSH_RUNNING_TEST=the-running-test "$here/scripts/env/wine.sh" "$windows" "$prefix" \
  wine "$work/hang.exe" </dev/null >"$work/out" 2>"$work/err" &
run=$!
server=
for _ in $(seq 120); do
  [ -z "$(of_prefix 'hang[.]exe grandchild')" ] || server=$(of_prefix wineserver)
  [ -z "$server" ] || break
  kill -0 $run 2>/dev/null || fail "wine.sh ended before hang.exe's grandchild ran: $(cat "$work/err")"
  sleep 0.5
done
[ -n "$server" ] || fail "hang.exe's grandchild did not run within 60 s"
# Once the watch has seen the program on its server (it looks first 5 s
# after the start).
sleep 6
case $how in
kill) kill -KILL $server; said=ended ;;
stop) kill -STOP $server; said=stopped ;;
esac
echo "the server, process $server, $said at $(date +%T)"

status=
for _ in $(seq 60); do
  sleep 1
  kill -0 $run 2>/dev/null && continue
  status=0
  wait $run || status=$?
  break
done
[ -n "$status" ] || fail "wine.sh still runs 60 s after its server $said"
echo "wine.sh ended with $status at $(date +%T), saying:"
cat "$work/err"
[ "$status" = 125 ] || fail "wine.sh ended with $status, not 125"
grep -qF "FAILED: the-running-test: the Wine server of the $windows prefix $prefix (process $server $said) while $work/hang.exe ran" "$work/err" ||
  fail "wine.sh did not say the test, the Windows, the prefix, the server and the program"
grep -qE "its programs left blocked: [0-9]+ [^;]*hang[.]exe" "$work/err" ||
  fail "wine.sh did not say what was left blocked"
left=$(of_prefix 'hang[.]exe')
[ -z "$left" ] || fail "processes of hang.exe are left: $left"
echo "hang.exe's processes were all ended"
