#!/usr/bin/env bash
# The kept passes of clang-tidy: check_tidy_cache.sh WORK
# A file that passed passes again without a check while all that it reads is
# the same; a change to a header that it includes or to the settings is
# checked again, and a failure is never kept. The fixture's header holds the
# fault (0 for a null pointer), so only its content can show it.
set -euo pipefail
checks=$(cd "$(dirname "$0")" && pwd)/static-checks.sh
work=$1
rm -rf "$work"
mkdir -p "$work/bin" "$work/tests"
real=$(command -v clang-tidy)
# clang-tidy, counting the checks (its other uses, the version and the
# settings, are not counted).
cat >"$work/bin/clang-tidy" <<EOF
#!/bin/sh
[ "\$1" != --quiet ] || echo "\$*" >>"$work/checks"
exec "$real" "\$@"
EOF
chmod +x "$work/bin/clang-tidy"
: >"$work/checks"
sed 's/^  modernize-use-nullptr$/  -modernize-use-nullptr/' "$(dirname "$checks")/../../.clang-tidy" \
  >"$work/tests/.clang-tidy"
grep -q -- '-modernize-use-nullptr' "$work/tests/.clang-tidy"
printf 'inline int *none() { return nullptr; }\n' >"$work/tests/fixture.h"
printf '#include "fixture.h"\nint *use() { return none(); }\n' >"$work/tests/fixture.cpp"

failed=0
# expect WANT WHAT: a check of the fixture ends with WANT (0 or 1), and
# WHAT is how many checks clang-tidy has run by then.
expect() {
  local want=$1 runs=$2 status=0
  PATH=$work/bin:$PATH PLAINSH_TIDY_CACHE=$work/cache PLAINSH_TABLES=$work \
    PLAINSH_TIDY_VERSION=$("$real" --version) \
    "$checks" tidy-one "$work" i686-w64-mingw32 "$work/tests/fixture.cpp" \
    >"$work/out" 2>&1 || status=1
  if [ "$status" -ne "$want" ] || [ "$(wc -l <"$work/checks")" -ne "$runs" ]; then
    echo "FAILED: $3: ended $status (wanted $want) after $(wc -l <"$work/checks") checks (wanted $runs)"
    cat "$work/out"
    failed=1
  fi
}
mkdir -p "$work/cache"
expect 0 1 "a first pass"
expect 0 1 "the same inputs"
printf 'inline int *none() { return 0; }\n' >"$work/tests/fixture.h"
expect 0 2 "a header changed"
sed -i 's/^  -modernize-use-nullptr$/  modernize-use-nullptr/' "$work/tests/.clang-tidy"
expect 1 3 "the settings changed"
grep -q "use nullptr" "$work/out" || { echo "FAILED: the fault is not named"; failed=1; }
expect 1 4 "a failure again"
[ "$failed" -eq 0 ] && echo "tidy's kept passes: checked"
exit "$failed"
