#!/usr/bin/env bash
# Runs fuzz targets of a sanitize build: fuzz.sh BUILD_DIR SECONDS [TARGET...]
# (targets: split join startup; all by default), each for SECONDS, side by
# side, from the checked-in seeds. New inputs go to BUILD_DIR/fuzz/corpus,
# findings to BUILD_DIR/fuzz/findings. Fails if any target finds anything.
set -u
build=$(cd "$1" && pwd)
seconds=$2
shift 2
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(split join startup)
source_dir=$(cd "$(dirname "$0")/../.." && pwd)

pids=()
for target in "${targets[@]}"; do
  mkdir -p "$build/fuzz/corpus/$target" "$build/fuzz/findings"
  "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -max_len=32768 \
    -print_final_stats=1 -artifact_prefix="$build/fuzz/findings/$target-" \
    "$build/fuzz/corpus/$target" "$source_dir/fuzz/corpus/$target" \
    >"$build/fuzz/$target.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  if wait "${pids[$i]}"; then
    verdict=ok
  else
    verdict=FOUND
    failed=1
  fi
  log=$build/fuzz/$target.log
  runs=$(awk '/number_of_executed_units/ { print $2 }' "$log")
  rate=$(awk '/average_exec_per_sec/ { print $2 }' "$log")
  cov=$(grep -oE 'cov: [0-9]+ ft: [0-9]+' "$log" | tail -n 1)
  echo "fuzz_$target: $verdict, ${seconds}s, ${runs:-?} runs, ${rate:-?}/s, ${cov:-no coverage line}"
  [ $verdict = ok ] || grep -E 'ERROR|property broken|SUMMARY|Test unit written' "$log"
done
exit $failed
