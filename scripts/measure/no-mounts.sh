#!/usr/bin/env bash
# Runs a command where no process may mount a file system (no-mounts.c):
# no-mounts.sh COMMAND ARGS..., for example `scripts/measure/no-mounts.sh
# make test`: the Wine 10 and arm64 lanes then cannot run, and make test
# says so at its end.
set -euo pipefail
here=$(dirname "$(realpath "$0")")
program=$(mktemp -d)/no-mounts
trap 'rm -rf "$(dirname "$program")"' EXIT
cc -O2 -Wall -Werror -o "$program" "$here/no-mounts.c"
"$program" "$@"
