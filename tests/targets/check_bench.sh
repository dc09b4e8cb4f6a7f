#!/usr/bin/env bash
# `make bench` as a user runs it, from a folder of its own, in its short
# mode (one round of one start a way): it builds, times both images and
# the split and the join, and reports each. It times nothing that could
# fail it; this holds only that every part ran. check_bench.sh SOURCE WORK
set -u
# shellcheck source=tests/targets/as_user.sh
. "$(dirname "$0")/as_user.sh"
user_make bench \
  BENCH_ROUNDS=1 BENCH_STARTS=1 >"$work/bench.txt" 2>&1 ||
  fail "make bench ended with $?"
for want in '^## i386: process starts under wine-' '^## x64: process starts under wine-' \
  '^size of plainsh-status\.exe: [0-9]+ bytes$' '^imports: KERNEL32\.dll!' \
  '^## Split and join on the host' 'BM_'; do
  grep -qE -- "$want" "$work/bench.txt" || fail "make bench printed no line matching $want"
done
[ "$problems" -eq 0 ] || tail -n 40 "$work/bench.txt"
[ "$problems" -eq 0 ] && echo "ok: make bench ran each part from another folder"
exit "$problems"
