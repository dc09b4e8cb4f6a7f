#!/usr/bin/env bash
# A Wine server that ends or stops while a test's program runs fails that
# test within a minute, and leaves none of its processes behind; one that
# crashes under a test's program makes the test's run of it again:
#   check_server_lost.sh WINDOWS kill|stop|crash HANG WORK
# runs HANG (hang.exe, which waits for good with a process of its own) in a
# prefix of WORK, and once its grandchild runs and the watch has seen it,
# does to the prefix's wineserver one of:
#   kill   SIGKILL: wine.sh, which ran it as a test runs a program, must end
#          with 125 within 60 seconds, saying the test, the Windows, the
#          prefix, the server and the program;
#   stop   SIGSTOP: the same;
#   crash  SIGSEGV, as Wine 8's server was seen to crash: HANG ran through
#          wine-run.sh, in a script that runs it only the first time, so
#          wine-run.sh must run the script again and end with 0, saying why.
# No process of hang.exe may be left. The Windows's root, if it has one, is
# PLAINSH_WINE_ROOT.
set -u
windows=$1 how=$2 hang=$3 work=$4
# The watch looks after 1 s, then every 2 s, and ends a run 4 s after its
# server is gone (its own times, 5, 10 and 20 s, only wait longer).
export PLAINSH_WINE_WATCH="1 2 4"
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

if [ "$how" = crash ]; then
  cp "$hang" "$prefix/drive_c/hang.exe"
  printf '%s\r\n' '@if exist C:\plainsh-second-run exit /b 0' '@echo.>C:\plainsh-second-run' \
    '@C:\hang.exe' >"$prefix/drive_c/try.cmd"
  PLAINSH_WINDOWS=$windows PLAINSH_RUNNING_TEST=the-running-test \
    "$here/scripts/env/wine-run.sh" --root "${PLAINSH_WINE_ROOT:-}" --binds "${PLAINSH_WINE_BINDS:-}" --prefixes "$windows=$prefix" \
    cmd /c 'C:\try.cmd' </dev/null >"$work/out" 2>"$work/err" &
else
  PLAINSH_RUNNING_TEST=the-running-test "$here/scripts/env/wine.sh" "$windows" "$prefix" \
    wine "$work/hang.exe" </dev/null >"$work/out" 2>"$work/err" &
fi
run=$!
server=
for _ in $(seq 120); do
  [ -z "$(of_prefix 'hang[.]exe grandchild')" ] || server=$(of_prefix wineserver)
  [ -z "$server" ] || break
  kill -0 $run 2>/dev/null || fail "it ended before hang.exe's grandchild ran: $(cat "$work/err")"
  sleep 0.5
done
[ -n "$server" ] || fail "hang.exe's grandchild did not run within 60 s"
# Once the watch has seen the program on its server (it looks first 1 s
# after the start).
sleep 2
case $how in
kill) kill -KILL $server; said=ended ;;
stop) kill -STOP $server; said=stopped ;;
crash) kill -SEGV $server; said=crashed ;;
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
[ -n "$status" ] || fail "it still runs 60 s after its server $said"
echo "it ended with $status at $(date +%T), saying:"
# What wine-run.sh says of a run made again, which here this test asked
# for, is not the platform's failure for make test's closing report.
sed 's/^plainsh-retry: /made again, as this test asks: /' "$work/out" "$work/err"
if [ "$how" = crash ]; then
  [ "$status" = 0 ] || fail "wine-run.sh ended with $status, not 0"
  grep -qx "plainsh-retry: the Wine server ended under the program, process $server ended: it crashed" "$work/out" ||
    fail "wine-run.sh did not say that it ran the program again, and why"
  [ -e "$prefix/drive_c/plainsh-second-run" ] || fail "the script did not run"
  left=$(of_prefix 'hang[.]exe')
  [ -z "$left" ] || fail "processes of hang.exe are left: $left"
  echo "the program was run again, and hang.exe's processes were all ended"
  exit 0
fi
[ "$status" = 125 ] || fail "wine.sh ended with $status, not 125"
grep -qF "FAILED: the-running-test: the Wine server of the $windows prefix $prefix (process $server $said) while $work/hang.exe ran" "$work/err" ||
  fail "wine.sh did not say the test, the Windows, the prefix, the server and the program"
grep -qE "its programs left blocked: [0-9]+ [^;]*hang[.]exe" "$work/err" ||
  fail "wine.sh did not say what was left blocked"
left=$(of_prefix 'hang[.]exe')
[ -z "$left" ] || fail "processes of hang.exe are left: $left"
echo "hang.exe's processes were all ended"
