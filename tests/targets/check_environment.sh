#!/usr/bin/env bash
# The build and the tests start their programs (node at configure, npm,
# Python) with the project's environment, not the caller's: with Node.js
# options that stop node, an npm setting that would run scripts through
# nothing.exe, and a Japanese locale in the caller's environment, `make
# hosts` as a user runs it, and the win32 preset's configure run without
# make, in a folder of its own, both end with 0.
# check_environment.sh SOURCE WORK
set -u
# shellcheck source=tests/targets/as_user.sh
. "$(dirname "$0")/as_user.sh"
hostile=(NODE_OPTIONS=--no-such-option npm_config_script_shell=nothing.exe
  LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8)
env "${hostile[@]}" node -e 0 2>/dev/null &&
  fail "node starts with NODE_OPTIONS=--no-such-option: this check would show nothing"
env "${hostile[@]}" env -u MAKEFLAGS -u MAKELEVEL -u MFLAGS \
  make -C "$source" hosts PLAINSH_BOOTSTRAPPED=1 >"$work/hosts.txt" 2>&1 ||
  fail "make hosts in the caller's environment ended with $?: $(tail -n 5 "$work/hosts.txt")"
env "${hostile[@]}" cmake -S "$source" --preset win32 -B "$work/win32" >"$work/configure.txt" 2>&1 ||
  fail "the win32 configure in the caller's environment failed: $(tail -n 5 "$work/configure.txt")"
[ "$problems" -eq 0 ] && echo "ok: make hosts and a configure, with ${hostile[*]}"
exit "$problems"
