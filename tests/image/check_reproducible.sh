#!/usr/bin/env bash
# Builds plainsh.exe and the release archives twice from the same source, in
# two build folders of different names, and compares the bytes with each
# other and with the build under test.
# check_reproducible.sh SOURCE_DIR TOOLCHAIN_FILE WORK_DIR IMAGE
set -eu
source_dir=$1 toolchain=$2 work=$3 image=$4
rm -rf "$work"
mkdir -p "$work"
trees=("$work/a" "$work/a-second-build-folder-with-a-longer-name")
for tree in "${trees[@]}"; do
  cmake -S "$source_dir" -B "$tree" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DPLAINSH_DIST_DIR="$tree/dist" >"$tree.log" 2>&1
  cmake --build "$tree" --target dist >>"$tree.log" 2>&1 ||
    { cat "$tree.log"; exit 1; }
done

failed=0
same() {  # same WHAT FILE FILE
  if cmp -s "$2" "$3"; then
    echo "ok: $1 the same"
  else
    echo "FAILED: $1 differ: $2 $3"
    failed=1
  fi
}
same "images of both builds" "${trees[0]}/plainsh.exe" "${trees[1]}/plainsh.exe"
same "image and the build under test's" "${trees[0]}/plainsh.exe" "$image"
for archive in "${trees[0]}"/dist/*; do
  same "$(basename "$archive") of both builds" "$archive" \
    "${trees[1]}/dist/$(basename "$archive")"
done
[ -e "$archive" ] || { echo "FAILED: no archives"; failed=1; }
exit $failed
