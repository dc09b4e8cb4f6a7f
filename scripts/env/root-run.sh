#!/usr/bin/env bash
# Runs one command inside a root file system of the tests' own: Debian 13's
# with Wine 10, made by wine10-root.sh, or arm64 Wine's, made by
# wine-arm64-root.sh (the command then runs under arm64-run.sh):
# root-run.sh ROOT COMMAND ARGS...
# bubblewrap makes the mount points inside the root, so a user who does not
# own it needs a folder there of the user's own, above them: the root's
# /tmp, and the user's home, which the root has when it was made for that
# user under sudo (roots.sh). Programs see their files at the same paths as
# outside: WINEPREFIX's folder and each folder of PLAINSH_WINE_BINDS
# (separated by colons). /tmp is the folder WINEPREFIX.tmp, the same for
# every run in one prefix, so that its runs meet the one wineserver, whose
# socket lives there.
set -eu
root=$1
shift
# Its /usr/bin/wine links to an absolute path, which resolves only inside.
[ -L "$root/usr/bin/wine" ] || [ -x "$root/usr/bin/wine" ] || {
  echo "root-run.sh: no Wine in $root: run scripts/bootstrap.sh test" >&2
  exit 2
}
command -v bwrap >/dev/null || {
  echo "root-run.sh: bwrap is missing: apt-get install bubblewrap" >&2
  exit 2
}
prefix=${WINEPREFIX:?root-run.sh: WINEPREFIX is not set}
mkdir -p "$prefix.tmp"
IFS=: read -r -a folders <<<"${PLAINSH_WINE_BINDS:-}"
folders+=("$(dirname "$prefix")")
binds=(--bind "$prefix.tmp" /tmp)
# The command starts in the current folder where it sees it, else in /.
cwd=/
for folder in "${folders[@]}"; do
  [ -n "$folder" ] || continue
  binds+=(--bind "$folder" "$folder")
  case $PWD/ in "${folder%/}"/*) cwd=$PWD ;; esac
done
exec bwrap --bind "$root" / --proc /proc --dev /dev "${binds[@]}" \
  --chdir "$cwd" -- "$@"
