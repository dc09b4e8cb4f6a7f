#!/usr/bin/env bash
# The static checks on plainsh's own sources: static-checks.sh WHICH BUILD_DIR
# WHICH is format, tidy or cppcheck for the C++, shellcheck for the shell
# scripts, or python for the Python (pyflakes) and the JavaScript (node's
# own syntax check); BUILD_DIR holds the host build's
# compile_commands.json. Any warning fails. `list` prints the files that
# they read.
set -euo pipefail
which=$1
build=$2
cd "$(dirname "$0")/../.."

# The tree's own files whose names end as one of the PATTERNs say (*.sh),
# at any depth: found in the folders, not asked of git, so that a checkout
# that git refuses (one owned by another user) or a copy without .git gives
# the same list. The build's and the release's folders are left out, as
# .gitignore leaves them out. Finding none is a failure: a check that ran on
# nothing is no check.
sources() {
  local names=(-false) pattern found
  for pattern in "$@"; do names+=(-o -name "$pattern"); done
  found=$(find . \( -name .git -o -path ./build -o -path ./dist \) -prune -o \
    -type f \( "${names[@]}" \) -print | sed 's|^\./||' | LC_ALL=C sort)
  [ -n "$found" ] || { echo "static-checks.sh: no file named $* here" >&2; return 1; }
  printf '%s\n' "$found"
}

# A pass of clang-tidy on FILE is kept under the hash of all that it read:
# the tool's version, the file's settings as clang-tidy resolves them, each
# of COMMANDS (a line each: DIRECTORY<TAB>COMMAND), and the name and content
# of every file that the preprocessor opens for it, the system's headers
# too. The tree's own path is left out, so that another clone finds the
# same key. Anything that cannot be read fails, and the check then runs
# uncached.
tidy_key() {
  local file=$1 commands=$2 directory command words word args deps
  {
    printf '%s\n' "${PLAINSH_TIDY_VERSION:?}"
    clang-tidy --dump-config "$file" 2>/dev/null || return 1
    while IFS=$'\t' read -r directory command; do
      printf '%s\n' "$command"
      # The command's own words after its compiler, but for the object
      # file's name and -c, with clang++ listing what it includes.
      mapfile -d '' words < <(xargs printf '%s\0' <<<"$command") || return 1
      args=()
      for ((word = 1; word < ${#words[@]}; word++)); do
        case ${words[word]} in
        -o) word=$((word + 1)) ;;
        -c) ;;
        *) args+=("${words[word]}") ;;
        esac
      done
      deps=$(cd "$directory" && clang++ "${args[@]}" -M -MF /dev/stdout -MT x \
        -o /dev/null 2>/dev/null) || return 1
      deps=$(sed -e 's/^x://' -e 's/\\$//' <<<"$deps" | tr -s ' \n' '\n\n' |
        grep -v '^$') || return 1
      (cd "$directory" && xargs -d '\n' sha256sum --) <<<"$deps" || return 1
    done <<<"$commands"
  } | sed "s|$PWD/||g" | sha256sum | cut -d ' ' -f 1
  [ "${PIPESTATUS[0]}" -eq 0 ]
}

case $which in
list)  # the files that each check below reads, a line each: CHECK FILE
  for check in format:'*.cpp *.h' shellcheck:'*.sh' python:'*.py *.js'; do
    # shellcheck disable=SC2086
    files=$(set -f; sources ${check#*:})
    printf "${check%%:*} %s\n" $files
  done
  ;;
format)
  files=$(sources '*.cpp' '*.h')
  xargs clang-format --dry-run --Werror <<<"$files"
  echo "clang-format: clean"
  ;;
tidy)
  # The host build compiles everything but the Win32 start-up and Windows
  # tests; those are checked for both MinGW-w64 targets with their headers.
  # All three passes share the cores, the test sources (the slowest) first.
  # clang-tidy checks a file under each of its compile commands (a unit test
  # is built for both images, a source for the bench too), so each file is
  # named once.
  host_files=$(jq -r '.[].file' "$build/compile_commands.json" | grep -v googletest |
    LC_ALL=C sort -u)
  windows_files=$(printf '%s\n' src/startup_win32.cpp examples/*.cpp \
    tests/win32/*.cpp tests/arm64/*.cpp tests/bundle/*.cpp bench/bench_*.cpp)
  # The Windows tests' tables, and the bundle's runner's, which their build
  # writes.
  tables=$build/static-checks-tables
  mkdir -p "$tables"
  python3 tests/win32/written_commands.py tests/command-texts.jsonl \
    examples/quote_command.py docs/hosts.md "$tables/written_commands.inc" \
    "$tables/documented_commands.inc"
  node tests/hosts/host_test.js --header "$tables/host_cases.h"
  python3 scripts/env/matrix.py --parts-header "$tables/bundle_parts.h"
  python3 scripts/env/matrix.py --image-filters "$tables/image_filters.h"
  # What passed before with every input the same passes again unchecked
  # (PLAINSH_TIDY_CACHE set empty checks all); a pass unused for a month goes.
  # shellcheck source=scripts/env/roots.sh
  . scripts/env/roots.sh
  export PLAINSH_TIDY_CACHE=${PLAINSH_TIDY_CACHE-$(plainsh_cache)/tidy}
  if [ -n "$PLAINSH_TIDY_CACHE" ]; then
    make_cache "$PLAINSH_TIDY_CACHE"
    find "$PLAINSH_TIDY_CACHE" -type f -mtime +30 -delete
  fi
  PLAINSH_TIDY_VERSION=$(clang-tidy --version)
  export PLAINSH_TIDY_VERSION
  {
    for target in host i686-w64-mingw32 x86_64-w64-mingw32; do
      files=$host_files
      [ $target = host ] || files=$windows_files
      printf "$target %s\n" $files
    done
  } | sort -k 2,2 -s | awk '{ print ($2 ~ /(^|\/)tests\//) ? 0 : 1, $0 }' |
    sort -n -k 1,1 -s | cut -d ' ' -f 2- |
    PLAINSH_TABLES=$tables xargs -P "$(nproc)" -L 1 "$0" tidy-one "$build"
  echo "clang-tidy: clean"
  ;;
tidy-one)  # static-checks.sh tidy-one BUILD_DIR TARGET FILE
  target=$3 file=$4
  if [ "$target" = host ]; then
    check=(clang-tidy --quiet -p "$build" "$file")
    # Each compile command of the file, as the build wrote it.
    commands=$(jq -r --arg file "$(realpath "$file")" \
      '.[] | select(.file == $file) | "\(.directory)\t\(.command)"' \
      "$build/compile_commands.json")
  else
    GTEST_INCLUDE=${GTEST_INCLUDE:-/usr/src/googletest/googletest/include}
    cxx=$(ls -d /usr/lib/gcc/$target/*/include/c++ | head -n 1)
    flags=(--target="$target" -std=c++17 -Isrc -Iexamples -I"$PLAINSH_TABLES"
      -isystem "$GTEST_INCLUDE" -isystem "$cxx" -isystem "$cxx/$target")
    check=(clang-tidy --quiet "$file" -- "${flags[@]}")
    commands=$(printf '%s\tclang++' "$PWD"; printf ' %q' "${flags[@]}" -c "$file")
  fi
  cache=${PLAINSH_TIDY_CACHE:-}
  if [ -z "$cache" ] || ! key=$(tidy_key "$file" "$commands"); then
    exec "${check[@]}"
  fi
  [ ! -e "$cache/$key" ] || { touch "$cache/$key"; exit 0; }
  "${check[@]}"
  touch "$cache/$key.$$" && mv "$cache/$key.$$" "$cache/$key"
  ;;
shellcheck)
  # The scripts by their shebang, wherever they are.
  files=$(sources '*.sh')
  scripts=$(for file in $files .ci/run; do
    head -n 1 "$file" | grep -q '^#!.*\(ba\)\?sh' && echo "$file"
  done)
  # shellcheck disable=SC2086
  shellcheck -S warning -x $scripts scripts/env/roots.sh
  echo "shellcheck: clean"
  ;;
python)
  files=$(sources '*.py')
  scripts=$(sources '*.js')
  # shellcheck disable=SC2086
  pyflakes3 $files
  for file in $scripts; do
    node --check "$file"
  done
  echo "pyflakes and node --check: clean"
  ;;
cppcheck)
  # Plain loops are the house style, so its advice to use algorithms is off.
  # The bundle's runner fills its buffers through the records that point at
  # them, which cppcheck takes for buffers never written.
  cppcheck --quiet --error-exitcode=1 --std=c++17 --language=c++ \
    --enable=warning,style,performance,portability --inline-suppr \
    --library=googletest --suppress=missingIncludeSystem \
    --suppress=useStlAlgorithm \
    --suppress=unassignedVariable:tests/bundle/runner.cpp -Isrc src fuzz \
    examples tests
  echo "cppcheck: clean"
  ;;
*)
  echo "usage: $0 format|tidy|cppcheck|shellcheck|python BUILD_DIR" >&2
  exit 2
  ;;
esac
