#!/usr/bin/env bash
# `make fuzz`'s script as a user starts it, from a folder of its own with a
# relative build folder, for a second: check_fuzz.sh BUILD WORK
set -u
build=$(realpath "$1")
work=$2
rm -rf "$work"
mkdir -p "$work"
cd "$work" || exit 2
script=$(realpath --relative-to=. "$(dirname "$0")/../../scripts/targets/fuzz.sh")
said=$("$script" "$(realpath --relative-to=. "$build")" 1 split 2>&1)
status=$?
echo "$said"
[ "$status" -eq 0 ] && grep -q '^fuzz_split: ok, 1s, [0-9]* runs' <<<"$said" ||
  { echo "FAILED: fuzz.sh, started as $script, ended with $status"; exit 1; }
