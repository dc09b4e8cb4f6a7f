#!/usr/bin/env bash
# make test's decision and closing lines: check_report.sh SOURCE WORK. In
# WORK, a copy of the scripts beside trees of their own, and a decision
# that leaves wine8 and arm64 out: the win32 tree ran, with one test run
# again twice and another once, the x64 tree is from an earlier run, and
# the x64 preset was asked for and not run. Then the decision itself, with
# a lane named out, and the host programs' lane, with an empty cache.
set -u
source=$(realpath "$1")
work=$2
problems=0
fail() { echo "FAILED: $*"; problems=$((problems + 1)); }

rm -rf "$work"
mkdir -p "$work/build/win32" "$work/build/x64"
cp -r "$source/scripts" "$work/"
mkdir -p "$work/tests"
cp "$("$source/scripts/env/matrix.py" --file)" "$work/tests/"
decision=$work/build/plainsh-lanes.txt
printf '%s\n' "host: runs" "sanitize: runs" \
  "wine8: not run: no Wine here; to run it: install it" "hosts: runs" "wine10: runs" \
  "arm64: not run: no root here; to run it: make one" >"$decision"
# Each tree's results as CTest writes them (its test preset's outputJUnitFile).
cat >"$work/build/win32/results.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<testsuite name="Linux-c++" tests="3" failures="0">
	<testcase name="hosts.npm.Twice" classname="hosts.npm.Twice" time="1" status="run">
		<system-out>plainsh-retry: Wine's launcher said "ShellExecuteEx failed: Internal error"
ok
plainsh-retry: CreateProcess failed with 1359
</system-out>
	</testcase>
	<testcase name="win32.Once" classname="win32.Once" time="1" status="run">
		<system-out>[ RUN ] Once
plainsh-retry: CreateProcess failed with 1359
</system-out>
	</testcase>
	<testcase name="win32.Never" classname="win32.Never" time="1" status="run">
		<system-out>ok</system-out>
	</testcase>
</testsuite>
XML
cat >"$work/build/x64/results.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<testsuite name="Linux-c++" tests="1" failures="0">
	<testcase name="x64.Stale" classname="x64.Stale" time="1" status="run">
		<system-out>plainsh-retry: old</system-out>
	</testcase>
</testsuite>
XML

said=$(PLAINSH_PRESETS="win32 x64" CI='' "$work/scripts/lanes.sh" report "$decision" win32)
status=$?
for want in \
  "make test: lane wine8: not run: no Wine here; to run it: install it (the presets x64)" \
  "make test: with lane wine8, none of their trees' tests were run, their lanes' wine10.* among them" \
  "make test: lane arm64: not run: no root here; to run it: make one (the preset win32: its arm64.* tests)" \
  "make test: run again, as Wine failed a program: win32 hosts.npm.Twice, 2 times (first: Wine's launcher said \"ShellExecuteEx failed: Internal error\")" \
  "make test: run again, as Wine failed a program: win32 win32.Once, 1 time (first: CreateProcess failed with 1359)"; do
  grep -qxF -- "$want" <<<"$said" || fail "no line: $want"
done
for unwanted in "lane wine10" "lane host" x64.Stale win32.Never; do
  ! grep -q "$unwanted" <<<"$said" || fail "a line names $unwanted: $said"
done
[ $status -eq 0 ] || fail "without CI=true the report ended with $status"
PLAINSH_PRESETS="win32 x64" CI=true "$work/scripts/lanes.sh" report "$decision" win32 >/dev/null
[ $? -eq 1 ] || fail "with CI=true a lane left out does not fail the report"
PLAINSH_PRESETS=host CI=true "$work/scripts/lanes.sh" report "$decision" >/dev/null
[ $? -eq 1 ] || fail "with CI=true a preset not run does not fail the report"
PLAINSH_PRESETS=host CI=true "$work/scripts/lanes.sh" report "$decision" host >/dev/null
[ $? -eq 0 ] || fail "with CI=true a run of every lane it needs fails the report"
presets=$(PLAINSH_PRESETS="host win32 x64-clang" "$work/scripts/lanes.sh" presets "$decision")
[ "$presets" = "host " ] || fail "with wine8 left out the presets are '$presets'"
# The decision: only the lanes asked for, each tried once, a lane named
# out as if it could not run.
PLAINSH_NO_LANES="sanitize,arm64" "$work/scripts/lanes.sh" decide "$work/decided.txt" arm64 sanitize
printf -v want '%s\n' \
  "arm64: not run: PLAINSH_NO_LANES names it; to run it: leave it out of PLAINSH_NO_LANES" \
  "sanitize: not run: PLAINSH_NO_LANES names it; to run it: leave it out of PLAINSH_NO_LANES"
[ "$(cat "$work/decided.txt")"$'\n' = "$want" ] || fail "the decision is: $(cat "$work/decided.txt")"
# Unnamed, the lanes are those that the presets asked for need, in the
# file's order: the x64 tree's wine10, and no arm64 or sanitize.
PLAINSH_PRESETS="x64 host" PLAINSH_NO_LANES="host wine8 hosts wine10" \
  "$work/scripts/lanes.sh" decide "$work/decided.txt"
lanes=$(cut -d: -f1 "$work/decided.txt" | tr '\n' ' ')
[ "$lanes" = "host wine8 hosts wine10 " ] || fail "for x64 and host the lanes decided are $lanes"
"$work/scripts/lanes.sh" decide "$work/decided.txt" wine11 2>/dev/null
[ $? -eq 2 ] || fail "a lane that tests/matrix.json does not name is decided"
# With an empty cache, as where make hosts could not reach the registry:
# the host programs' lane is named, with the Windows presets, instead of
# their configure failing.
offline=(env XDG_CACHE_HOME="$work/empty-cache" npm_config_registry=http://127.0.0.1:9/)
lane=$("${offline[@]}" "$source/scripts/lanes.sh" check hosts)
case $lane in
"hosts: not run: the host programs' cache lacks "[0-9]*" of them; to run it: make hosts"*) ;;
*) fail "offline with an empty cache the hosts lane says: $lane" ;;
esac
"${offline[@]}" "$source/scripts/lanes.sh" decide "$work/offline.txt" host hosts
presets=$(PLAINSH_PRESETS="host win32" "$source/scripts/lanes.sh" presets "$work/offline.txt")
[ "$presets" = "host " ] || fail "offline with an empty cache the presets are '$presets'"
[ $problems -eq 0 ] || { echo "$said"; exit 1; }
echo "ok: the decision names each lane asked for, and the report the lanes left out and each retry"
