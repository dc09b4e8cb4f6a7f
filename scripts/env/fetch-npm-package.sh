#!/usr/bin/env bash
# Fetches one npm package into a cache outside the source tree, checks the
# tarball against its pinned integrity and unpacks it:
# fetch-npm-package.sh [--cached] CACHE NAME VERSION INTEGRITY
# The package ends up in CACHE/FILE-VERSION/package, where FILE is the name
# as npm pack names its tarball (@scope/name is scope-name), and that folder
# is printed. A tarball already in the cache is checked again and used; a
# wrong one is fetched anew. With --cached nothing is fetched: the status is
# 0, with the folder printed, if the cache holds the package as this script
# leaves it, its stamp naming the pin, and 1 if not.
set -eu
only_cached=no
if [ "${1:-}" = --cached ]; then only_cached=yes; shift; fi
cache=$1 name=$2 version=$3 pinned=$4
wanted=$name@$version
file=$(printf %s "$name" | sed 's|^@||; s|/|-|')-$version
tarball=$cache/$file.tgz
unpacked=$cache/$file
fail() {
  echo "cannot fetch the npm package $wanted: $*" >&2
  exit 1
}
integrity() {  # the npm form: sha512-, then the base64 of the digest
  python3 -c 'import base64, hashlib, sys
print("sha512-" + base64.b64encode(
    hashlib.sha512(open(sys.argv[1], "rb").read()).digest()).decode())' "$1"
}

if [ $only_cached = yes ]; then
  [ -e "$tarball" ] && [ "$(cat "$unpacked/.integrity" 2>/dev/null)" = "$pinned" ] || exit 1
  echo "$unpacked/package"
  exit 0
fi
# Kept whole and as pinned. A fetch replaces the tarball and the folder
# each by a rename, so the check needs no lock: the packages of a run are
# checked side by side, and only a fetch waits for the others.
kept() {
  [ -e "$unpacked/.integrity" ] && [ -e "$tarball" ] &&
    [ "$(cat "$unpacked/.integrity")" = "$pinned" ] &&
    [ "$(integrity "$tarball")" = "$pinned" ]
}
if kept; then
  echo "$unpacked/package"
  exit 0
fi
mkdir -p "$cache" || fail "cannot make the cache folder $cache"
exec 9>"$cache/.lock"
flock 9
if kept; then
  echo "$unpacked/package"
  exit 0
fi

rm -rf "$tarball" "$unpacked" "$cache/download"
mkdir "$cache/download"
command -v npm >/dev/null || fail "npm is not installed"
# The caller's npm settings (a mirror, a proxy) serve the fetch; its Node.js
# options are no business of it.
if ! env -u NODE_OPTIONS npm pack "$wanted" --pack-destination "$cache/download" \
  >"$cache/download.log" 2>&1; then
  tail -n 5 "$cache/download.log" >&2
  fail "npm pack failed (is the npm registry reachable?)"
fi
mv "$cache/download/$file.tgz" "$tarball" ||
  fail "npm pack gave no $file.tgz"
rm -rf "$cache/download" "$cache/download.log"
got=$(integrity "$tarball")
if [ "$got" != "$pinned" ]; then
  rm -f "$tarball"
  fail "its integrity is $got, not the pinned $pinned"
fi
mkdir "$unpacked.part"
tar -xzf "$tarball" -C "$unpacked.part" || fail "cannot unpack $tarball"
echo "$pinned" >"$unpacked.part/.integrity"
mv "$unpacked.part" "$unpacked"
echo "$unpacked/package"
