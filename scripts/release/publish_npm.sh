#!/usr/bin/env bash
# The release's npm step, which can be run again: publishes TARBALL with
# npm's publish, given the options after it, unless the registry has its
# version already. A package that the registry has never had is published
# too (npm view says E404); any other failure to ask stops the step.
#   publish_npm.sh TARBALL [OPTION...]
# npm is the one on PATH, with the registry and its credentials from its
# configuration, as the workflow's setup-node step writes it.
set -eu
tarball=$1
shift
manifest=$(tar -xOzf "$tarball" package/package.json)
name=$(node -p 'JSON.parse(process.argv[1]).name' "$manifest")
version=$(node -p 'JSON.parse(process.argv[1]).version' "$manifest")
if said=$(npm view "$name@$version" version 2>&1); then
  if [ "$said" = "$version" ]; then
    echo "$name@$version is on the registry already: not published again"
    exit 0
  fi
elif ! grep -q E404 <<<"$said"; then
  echo "npm view $name@$version failed: $said"
  exit 1
fi
echo "publishing $name@$version"
npm publish "$tarball" "$@"
