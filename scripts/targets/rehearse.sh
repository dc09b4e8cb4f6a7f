#!/usr/bin/env bash
# make rehearse: the workflows run whole here, as GitHub runs them
# (.github/rehearse.py), beside the tests' own npm registry (verdaccio, on
# 127.0.0.1), from the host programs' cache that make hosts fills:
#   rehearse.sh [OPTION...] WORKFLOW...
set -eu
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
# shellcheck source=../env/roots.sh
. "$here/../env/roots.sh"
cache=$(plainsh_cache)/hosts
host() {  # the cached package of a pin of tests/matrix.json
  read -r package version integrity < <("$here/../env/matrix.py" --table hosts package version integrity |
    awk -v key="$1" '$1 == key { print $2, $3, $4 }')
  "$here/../env/fetch-npm-package.sh" --cached "$cache" "$package" "$version" "$integrity" || {
    echo "rehearse.sh: the host program $1 is not in $cache: run make hosts" >&2
    exit 1
  }
}
verdaccio=$("$here/../env/fetch-npm-tree.sh" --cached "$cache" verdaccio "$source_dir/tests/registry") || {
  echo "rehearse.sh: the test registry is not in $cache: run make hosts" >&2
  exit 1
}
node=$(host linux_node22)/bin/node
npm=$(host npm10)/bin/npm-cli.js
work=${PLAINSH_REHEARSAL:-$source_dir/build/rehearsal}
mkdir -p "$work"
exec env -u NODE_OPTIONS "$node" "$source_dir/tests/registry/with_registry.js" "$verdaccio" "$npm" \
  "$work/registry" -- /usr/bin/python3 "$source_dir/.github/rehearse.py" --work "$work/runs" "$@"
