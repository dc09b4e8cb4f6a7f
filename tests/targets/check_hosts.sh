#!/usr/bin/env bash
# `make hosts` as a user runs it, from a folder of its own: it checks every
# pin of tests/matrix.json against the cache that the tests use, and ends
# with 0, fetching nothing that is there. Against an empty cache, the
# lookup that the lanes and the configure step make finds every one
# missing, and says how many.
# check_hosts.sh SOURCE WORK
set -u
# shellcheck source=tests/targets/as_user.sh
. "$(dirname "$0")/as_user.sh"
mkdir -p "$work/empty-cache"
user_make hosts PLAINSH_BOOTSTRAPPED=1 >"$work/hosts.txt" 2>&1 ||
  fail "make hosts ended with $?: $(tail -n 5 "$work/hosts.txt")"
said=$("$source/scripts/env/fetch-hosts.sh" --cached) ||
  fail "after make hosts the cache lacks $said of them"
pins=$("$source/scripts/env/matrix.py" hosts | wc -l)
if empty=$(PLAINSH_HOSTS_CACHE=$work/empty-cache "$source/scripts/env/fetch-hosts.sh" --cached); then
  fail "an empty cache was taken for a full one"
elif [ "$empty" != $((pins + 1)) ]; then
  fail "an empty cache lacks $empty, want the $pins pins and the registry's tree"
fi
[ "$problems" -eq 0 ] && echo "ok: make hosts from another folder found all $pins pins; an empty cache lacks $empty"
exit "$problems"
