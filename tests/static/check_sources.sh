#!/usr/bin/env bash
# The static checks read the tree's files the same way with and without
# git: check_sources.sh SOURCE WORK
# - in SOURCE, each check's list is git's list of the files with those
#   names, tracked or not ignored;
# - in WORK, a copy of those files without .git (as a checkout that git
#   refuses to read is for the checks), the lists are the same;
# - in a copy with no file of a kind, the checks fail rather than check
#   nothing.
set -u
source=$(realpath "$1")
work=$2
problems=0
fail() { echo "FAILED: $*"; problems=$((problems + 1)); }

cd "$source" || exit 2
checks=tests/static/static-checks.sh
listed=$("$checks" list .) || { fail "static-checks.sh list failed in the tree"; exit 1; }
want=$(for check in format:'*.cpp *.h' shellcheck:'*.sh' python:'*.py *.js'; do
  # shellcheck disable=SC2086
  (set -f; git ls-files --cached --others --exclude-standard -- ${check#*:}) |
    LC_ALL=C sort -u | sed "s|^|${check%%:*} |"
done)
[ "$listed" = "$want" ] ||
  fail "the checks' files differ from git's: $(diff <(echo "$want") <(echo "$listed") | head -n 20)"

rm -rf "$work"
mkdir -p "$work/copy" "$work/empty/tests/static"
git ls-files -z --cached --others --exclude-standard | tar --null -T - -cf - |
  tar -xf - -C "$work/copy"
copied=$("$work/copy/$checks" list .) || fail "static-checks.sh list failed without .git"
[ "$listed" = "$copied" ] ||
  fail "without .git the checks' files differ: $(diff <(echo "$listed") <(echo "$copied") | head -n 20)"

cp "$checks" "$work/empty/$checks"
# (static-checks.sh is itself a shell script: the shell check always has one.)
for check in format python; do
  said=$("$work/empty/$checks" "$check" . 2>&1) &&
    fail "static-checks.sh $check passed in a tree with none of its files: $said"
  case $said in
  *"no file named"*) ;;
  *) fail "static-checks.sh $check in a tree with none of its files said: $said" ;;
  esac
done
[ $problems -eq 0 ] || exit 1
echo "ok: $(wc -l <<<"$listed") files, the same with and without git; none is a failure"
