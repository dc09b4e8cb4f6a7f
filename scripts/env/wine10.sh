#!/usr/bin/env bash
# Runs one command of Debian 13's Wine 10 inside its own root file system,
# made by wine10-root.sh (or arm64 Wine's, by wine-arm64-root.sh):
# wine10.sh ROOT COMMAND ARGS...
# The root's folders are seen read-only over an empty root of the command's
# own, in which bubblewrap makes every mount point, so a user who does not
# own the root may run it too. Programs see their files at the same paths
# as outside: WINEPREFIX's folder and each folder of PLAINSH_WINE_BINDS
# (separated by colons). /tmp is the folder WINEPREFIX.tmp, the same for
# every run in one prefix, so that its runs meet the one wineserver, whose
# socket lives there.
set -eu
root=$1
shift
[ -x "$root/usr/bin/wine" ] || {
  echo "wine10.sh: no Wine 10 in $root: run scripts/env/wine10-root.sh" >&2
  exit 2
}
command -v bwrap >/dev/null || {
  echo "wine10.sh: bwrap is missing: apt-get install bubblewrap" >&2
  exit 2
}
prefix=${WINEPREFIX:?wine10.sh: WINEPREFIX is not set}
mkdir -p "$prefix.tmp"
# The root's own top level: its folders of files, and its links (/bin to
# usr/bin and the like).
layout=(--tmpfs /)
for entry in "$root"/*; do
  name=${entry##*/}
  if [ -L "$entry" ]; then
    layout+=(--symlink "$(readlink "$entry")" "/$name")
  else
    case $name in usr | etc | var | opt) layout+=(--ro-bind "$entry" "/$name") ;; esac
  fi
done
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
exec bwrap "${layout[@]}" --proc /proc --dev /dev "${binds[@]}" \
  --chdir "$cwd" -- "$@"
