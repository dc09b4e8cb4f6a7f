#!/usr/bin/env bash
# Writes the test bundle again, from a copy of the source in another folder
# into a build folder of another name, and compares the bytes with the
# bundle under test: nothing of either folder may reach it.
# check_reproducible.sh SOURCE_DIR WORK_DIR BUNDLE
set -eu
source_dir=$1 work=$2 bundle=$3
rm -rf "$work"
copy=$work/another-source-folder
tree=$work/a-second-build-folder-with-a-longer-name
mkdir -p "$copy"
tar -C "$source_dir" --exclude=./build --exclude=./dist --exclude=./.git \
  -cf - . | tar -C "$copy" -xf -
log=$tree.log
{
  cmake -S "$copy" -B "$tree" --log-level=WARNING \
    -DCMAKE_TOOLCHAIN_FILE="$copy/cmake/i686-w64-mingw32.cmake" \
    -DCMAKE_BUILD_TYPE=Release &&
    cmake --build "$tree" --target test_bundle --parallel 4
} >"$log" 2>&1 || { tail -n 40 "$log"; echo "FAILED: the second build"; exit 1; }
second=$tree/tests/bundle/$(basename "$bundle")
if cmp "$second" "$bundle"; then
  echo "ok: $(basename "$bundle") is the same from $copy"
else
  echo "FAILED: $second and $bundle differ"
  exit 1
fi
