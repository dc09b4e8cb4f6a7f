#!/usr/bin/env bash
# The release's npm step, which can be run again: publishes TARBALL with
# npm's publish, given the options after it, unless the registry has its
# version already; either way the registry's bytes of that version must be
# TARBALL's (its dist.integrity, the sha512 of the tarball), or the step
# fails. So a version published by hand, the first one, is held to the
# bytes that the tag's workflow built.
#   publish_npm.sh TARBALL [OPTION...]
# npm is the one on PATH, with the registry and its credentials from its
# configuration; in a GitHub workflow (GITHUB_ACTIONS=true) it publishes by
# trusted publishing, which needs npm 11.5.1 or later.
set -eu
# A path as npm reads a tarball's: npm 11 takes dist/NAME.tgz for a GitHub
# repository's shorthand, OWNER/REPO.
tarball=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
shift
manifest=$(tar -xOzf "$tarball" package/package.json)
name=$(node -p 'JSON.parse(process.argv[1]).name' "$manifest")
version=$(node -p 'JSON.parse(process.argv[1]).version' "$manifest")
built=sha512-$(node -e 'const c = require("node:crypto"), fs = require("node:fs");
  process.stdout.write(c.createHash("sha512").update(fs.readFileSync(process.argv[1])).digest("base64"))' "$tarball")

# The registry's integrity of NAME@VERSION, or nothing with status 1 where
# it has no such version; any other failure to ask stops the step.
registry_integrity() {
  local said
  if said=$(npm view "$name@$version" dist.integrity 2>&1); then
    [ -n "$said" ] || return 1
    echo "$said"
    return 0
  fi
  grep -q E404 <<<"$said" && return 1
  echo "npm view $name@$version failed: $said" >&2
  exit 1
}

same_bytes() {
  if [ "$1" != "$built" ]; then
    echo "npm has $name@$version with the integrity $1, not this build's $built:"
    echo "what npm has is not the release's package"
    exit 1
  fi
  echo "npm has $name@$version, this build's bytes ($built)"
}

if there=$(registry_integrity); then
  echo "$name@$version is on the registry already: not published again"
  same_bytes "$there"
  exit 0
fi

if [ "${GITHUB_ACTIONS:-}" = true ]; then
  npm_version=$(npm --version)
  IFS=. read -r major minor patch <<<"$npm_version"
  if [ $((major * 1000000 + minor * 1000 + ${patch%%[!0-9]*})) -lt 11005001 ]; then
    echo "npm $npm_version cannot publish by trusted publishing: 11.5.1 or later can"
    exit 1
  fi
fi
echo "publishing $name@$version"
if ! npm publish "$tarball" "$@"; then
  if ! npm view "$name" name >/dev/null 2>&1; then
    echo "npm has no $name yet, and trusts no workflow for a package that it lacks:"
    echo "publish this version by hand from the draft release, then run this job again"
    echo "(docs/releasing.md, \"The first version on npm\")"
  fi
  exit 1
fi
# A version just published may take a moment to be shown.
for _ in 1 2 3 4 5 6 7 8 9 10; do
  if there=$(registry_integrity); then
    same_bytes "$there"
    exit 0
  fi
  sleep 3
done
echo "npm does not show $name@$version after publishing it"
exit 1
