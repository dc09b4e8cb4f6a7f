#!/usr/bin/env bash
# `make demo` as a user runs it, and its script by itself, each from a
# folder of its own: what they print is the README's transcript, line for
# line. check_demo.sh SOURCE WORK
set -u
# shellcheck source=tests/targets/as_user.sh
. "$(dirname "$0")/as_user.sh"
mkdir -p "$work/elsewhere"
cd "$work/elsewhere" || exit 2
# The README's block after its `<!-- make demo -->` line.
awk '/^<!-- make demo -->$/ { marked = 1; next }
  marked && /^```/ { if (inside) exit; inside = 1; next }
  inside' "$source/README.md" >"$work/readme.txt"
[ -s "$work/readme.txt" ] || fail "the README has no make demo transcript"

# The prefix's first start is said once, and make names its folders; the
# rest is the transcript. make test's own make must not reach this one.
shown() {
  grep -v -e '^(creating the Wine prefix once' -e '^make: ' "$1" >"$1.shown"
}
user_make demo >"$work/make.txt" 2>&1 || fail "make demo ended with $?"
shown "$work/make.txt"
diff -u "$work/readme.txt" "$work/make.txt.shown" ||
  fail "make demo, from another folder, does not print the README's lines"

# The script by a relative path, and the build folder by one too.
script=$(realpath --relative-to=. "$source/scripts/targets/demo.sh")
build=$(realpath --relative-to=. "$source/build/release/i386")
"$script" "$build" >"$work/script.txt" 2>&1 || fail "demo.sh ended with $?"
shown "$work/script.txt"
diff -u "$work/readme.txt" "$work/script.txt.shown" ||
  fail "demo.sh, started as $script from another folder, does not print the README's lines"

[ "$problems" -eq 0 ] && echo "ok: make demo and demo.sh print the README's transcript"
exit "$problems"
