#!/usr/bin/env bash
# Installs a test tool with its whole dependency tree into a cache outside
# the source tree, as the lock file pins it (each package by its
# integrity), running none of its install scripts:
# fetch-npm-tree.sh [--cached] CACHE NAME FOLDER
# FOLDER holds the tool's package.json and package-lock.json. The tree ends
# up in CACHE/NAME-HASH, HASH being that of the lock file, and that folder
# is printed; a tree already there is used. With --cached nothing is
# installed: the status is 0, with the folder printed, if the tree is
# there, 1 if not.
set -eu
only_cached=no
if [ "${1:-}" = --cached ]; then only_cached=yes; shift; fi
cache=$1 name=$2 folder=$3
fail() {
  echo "cannot install $name from $folder/package-lock.json: $*" >&2
  exit 1
}
hash=$(cat "$folder/package.json" "$folder/package-lock.json" | sha256sum | cut -c1-16)
tree=$cache/$name-$hash
if [ $only_cached = yes ]; then
  [ -e "$tree/.installed" ] || exit 1
  echo "$tree"
  exit 0
fi
mkdir -p "$cache" || fail "cannot make the cache folder $cache"
exec 9>"$cache/.lock"
flock 9
if [ -e "$tree/.installed" ]; then
  echo "$tree"
  exit 0
fi
command -v npm >/dev/null || fail "npm is not installed"
rm -rf "$tree" "$tree.part"
mkdir "$tree.part"
cp "$folder/package.json" "$folder/package-lock.json" "$tree.part/"
# The caller's npm settings serve the fetch; its Node.js options do not.
if ! (cd "$tree.part" && env -u NODE_OPTIONS npm ci --ignore-scripts --no-audit --no-fund \
  --cache "$tree.part/.npm-cache" >install.log 2>&1); then
  tail -n 5 "$tree.part/install.log" >&2
  fail "npm ci failed (is the npm registry reachable?)"
fi
rm -rf "$tree.part/.npm-cache" "$tree.part/install.log"
touch "$tree.part/.installed"
mv "$tree.part" "$tree"
echo "$tree"
