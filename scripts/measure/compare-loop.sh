#!/usr/bin/env bash
# What CI's run costs, against another commit's:
#   compare-loop.sh BASE [PAIRS [LISTS]]
# runs `CI=true bash .ci/run` from a clean clone of HEAD and then of BASE,
# one after the other, PAIRS times (3 unless given), and prints each run's
# status and seconds, the means and their ratio, and each run's five
# slowest tests (from its trees' LastTest.log); with LISTS, a folder, it
# also writes there COMMIT.tests, every tree's tests as TREE TEST, one a
# line (ctest -N), and COMMIT.cases, every case that the run passed with
# its Windows and host (case-list.py). A measurement, not a test:
# run it on a machine with nothing else busy, as root, as CI runs.
set -u
base=${1:?usage: compare-loop.sh BASE [PAIRS]}
pairs=${2:-3}
lists=${3:-}
source=$(git rev-parse --show-toplevel)
head=$(git -C "$source" rev-parse --short HEAD)
base=$(git -C "$source" rev-parse --short "$base")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

run() {  # COMMIT: a clean clone's run, then its slowest tests
  local commit=$1 clone=$work/$1 started status seconds
  rm -rf "$clone"
  git clone -q "$source" "$clone" && git -C "$clone" checkout -q "$commit"
  started=$(date +%s)
  (cd "$clone" && CI=true bash .ci/run </dev/null >"$work/$commit.log" 2>&1)
  status=$?
  seconds=$(($(date +%s) - started))
  echo "$commit status $status seconds $seconds"
  # Each test's time, as CTest logs it: "TEST" end time, then its seconds.
  awk '/^[0-9]+\/[0-9]+ Testing: / { test = $3 }
       /^"?Test time = / { print $4, test }' "$clone"/build/*/Testing/Temporary/LastTest.log |
    sort -rn | head -5 | sed 's/^/  slowest: /'
  if [ -n "$lists" ]; then
    mkdir -p "$lists"
    # The cases first: ctest -N writes CTest's log anew.
    "$source/scripts/measure/case-list.py" "$clone"/build/*/ >"$lists/$commit.cases" 2>"$lists/$commit.cases.err"
    for tree in "$clone"/build/*/; do
      [ -e "$tree/CTestTestfile.cmake" ] || continue
      ctest --test-dir "$tree" -N | sed -n "s|^ *Test *#[0-9]*: |$(basename "$tree") |p"
    done | sort >"$lists/$commit.tests"
  fi
  chattr -R -i "$clone" 2>/dev/null
  rm -rf "$clone"
}

for _ in $(seq "$pairs"); do
  run "$head"
  run "$base"
done | tee "$work/runs.txt"
awk -v head="$head" -v base="$base" '
  $2 == "status" { sum[$1] += $5; n[$1]++ }
  END {
    printf "mean %s %.0f s, %s %.0f s, ratio %.3f\n", head, sum[head] / n[head],
      base, sum[base] / n[base], (sum[head] / n[head]) / (sum[base] / n[base])
  }' "$work/runs.txt"
