#!/usr/bin/env bash
# The static checks on plainsh's own sources: static-checks.sh WHICH BUILD_DIR
# WHICH is format, tidy or cppcheck; BUILD_DIR holds the host build's
# compile_commands.json. Any warning fails.
set -euo pipefail
which=$1
build=$2
cd "$(dirname "$0")/.."

sources() { git ls-files -- "$@" 2>/dev/null || find "$@" -type f; }

case $which in
format)
  sources '*.cpp' '*.h' | xargs clang-format --dry-run --Werror
  echo "clang-format: clean"
  ;;
tidy)
  # The host build compiles everything but the Win32 start-up and Windows
  # tests; those are checked for both MinGW-w64 targets with their headers.
  host_files=$(jq -r '.[].file' "$build/compile_commands.json" | grep -v googletest)
  printf '%s\n' $host_files |
    xargs -P "$(nproc)" -n 1 clang-tidy --quiet -p "$build"
  GTEST_INCLUDE=${GTEST_INCLUDE:-/usr/src/googletest/googletest/include}
  for triple in i686-w64-mingw32 x86_64-w64-mingw32; do
    cxx=$(ls -d /usr/lib/gcc/$triple/*/include/c++ | head -n 1)
    printf '%s\n' src/startup_win32.cpp examples/*.cpp tests/win32/*.cpp \
      bench/bench_*.cpp |
      xargs -P "$(nproc)" -I{} clang-tidy --quiet {} -- \
        --target=$triple -std=c++17 -Isrc -isystem "$GTEST_INCLUDE" \
        -isystem "$cxx" -isystem "$cxx/$triple"
  done
  echo "clang-tidy: clean"
  ;;
cppcheck)
  # Plain loops are the house style, so its advice to use algorithms is off.
  cppcheck --quiet --error-exitcode=1 --std=c++17 --language=c++ \
    --enable=warning,style,performance,portability --inline-suppr \
    --library=googletest --suppress=missingIncludeSystem \
    --suppress=useStlAlgorithm -Isrc src fuzz examples tests
  echo "cppcheck: clean"
  ;;
*)
  echo "usage: $0 format|tidy|cppcheck BUILD_DIR" >&2
  exit 2
  ;;
esac
