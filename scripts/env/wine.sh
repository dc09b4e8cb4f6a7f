#!/usr/bin/env bash
# The one way into Wine, for the tests, their emulator, the bundle's proofs,
# the arm64 driver, the demo and the benchmark:
#   wine.sh WINDOWS PREFIX [NAME=VALUE...] [COMMAND ARGS...]
#   wine.sh --stop FOLDER     ends the Wine server of each prefix in FOLDER
# WINDOWS is a Windows of tests/matrix.json's "windows": its Wine and its
# kind of Windows (WINEARCH). The Wines are run each its own way:
#   wine8   Debian 12's Wine 8, the machine's own (wine8.sh)
#   wine10  Debian 13's Wine 10 in its root (root-run.sh)
#   arm64   arm64 Wine in its root through qemu-user (arm64-run.sh)
# The root of wine10 and arm64 is PLAINSH_WINE_ROOT, which only they read.
# PREFIX, a Wine prefix of the caller's, is made first if it is not there
# (under a lock, so that programs started side by side wait for the first);
# without a COMMAND that is all. The COMMAND (`wine PROGRAM ...`,
# `wineserver -k`, or `sh -c SCRIPT` of several programs) then runs in that
# Wine with WINEPREFIX=PREFIX. A made prefix's stamp keeps its Windows,
# Wine, WINEARCH and root, so that a start does not read the file again, and
# --stop finds each prefix's Wine.
#
# Wine hands its whole environment to every Windows program, and takes its
# ANSI code page from the locale: the command gets a short, written one and
# nothing else of the caller's. It is WINEPREFIX, WINEARCH, WINEDEBUG=-all,
# WINEDLLOVERRIDES (no Mono, no Gecko), PATH=/usr/local/bin:/usr/bin:/bin,
# HOME, USER, LOGNAME and TMPDIR as they are, LANG=C.UTF-8 (code page 1252),
# PLAINSH_WINE_BINDS (the folders that a root's programs see), and the
# PLAINSH_TEST_* variables, which tests set for their Windows programs.
# Anything more is a NAME=VALUE word: LC_ALL=ja_JP.UTF-8 for code page 932,
# WINEPATH for the bundle's Node.js.
set -u
shopt -s extglob
here=$(dirname "$(realpath "$0")")
usage() {
  echo "usage: wine.sh WINDOWS PREFIX [NAME=VALUE...] [COMMAND ARGS...] | --stop FOLDER" >&2
  echo "  WINDOWS: $("$here/matrix.py" windows | tr '\n' ' ')" >&2
  exit 2
}
[ $# -ge 2 ] || usage
if [ "$1" = --stop ]; then
  # A prefix whose server has ended already is left as it is.
  for stamp in "$2"/*/.plainsh-prefix; do
    [ -s "$stamp" ] || continue
    read -r windows wine _ root <"$stamp"
    # arm64-run.sh ends every process that it started, the server too.
    [ "$wine" != arm64 ] || continue
    PLAINSH_WINE_ROOT=$root "$0" "$windows" "${stamp%/*}" wineserver -k 2>/dev/null
  done
  exit 0
fi
windows=$1
prefix=$2
shift 2
case $prefix in
/*) ;;
*) prefix=$PWD/$prefix ;;
esac
stamp=$prefix/.plainsh-prefix
facts=
[ ! -s "$stamp" ] || read -r facts <"$stamp"
if [[ $facts == "$windows "* ]]; then
  read -r _ wine arch _ <<<"$facts"
else
  wine=$("$here/matrix.py" windows "$windows" wine 2>/dev/null) &&
    arch=$("$here/matrix.py" windows "$windows" arch) || usage
fi
root=
case $wine in
wine8) ;;
*) root=${PLAINSH_WINE_ROOT:?wine.sh: $windows needs PLAINSH_WINE_ROOT, its root} ;;
esac

kept=(WINEPREFIX="$prefix" WINEARCH="$arch" WINEDEBUG=-all
  WINEDLLOVERRIDES="mscoree,mshtml=" PATH=/usr/local/bin:/usr/bin:/bin
  LANG=C.UTF-8)
for name in HOME USER LOGNAME TMPDIR PLAINSH_WINE_BINDS $(compgen -v PLAINSH_TEST_); do
  [ -z "${!name+set}" ] || kept+=("$name=${!name}")
done
while [ $# -gt 0 ] && [[ $1 == [A-Za-z_]*([A-Za-z0-9_])=* ]]; do
  kept+=("$1")
  shift
done

# The runner of each Wine: the command after it runs in that Wine.
case $wine in
wine8) runner=("$here/wine8.sh") ;;
wine10) runner=("$here/root-run.sh" "$root") ;;
arm64) runner=("$here/arm64-run.sh" "$root.qemu" "$here/root-run.sh" "$root") ;;
*) echo "wine.sh: no way to run the Wine $wine" >&2; exit 2 ;;
esac
run() { env -i "${kept[@]}" "${runner[@]}" "$@"; }

# Wine copies its PE modules into System32 and SysWOW64: over a gigabyte
# for a 64-bit prefix, and a build has six prefixes, a proof one each. Each
# copy that is byte for byte a module of the Wine that made the prefix
# becomes a link to that module, at the path where Wine sees it (inside its
# root for Wine 10 and arm64 Wine). What a program writes there is a file
# of its own, as before.
link_modules() {
  local folder kinds kind modules file name
  for folder in system32 syswow64; do
    [ -d "$prefix/drive_c/windows/$folder" ] || continue
    case $arch:$folder in
    win64:system32) kinds="x86_64-windows aarch64-windows" ;;
    *) kinds=i386-windows ;;
    esac
    for kind in $kinds; do
      for modules in "$root"/usr/lib/*/wine/"$kind" "$root"/usr/lib/wine/"$kind"; do
        [ -d "$modules" ] || continue
        for file in "$prefix/drive_c/windows/$folder"/*; do
          name=${file##*/}
          [ -f "$file" ] && [ ! -L "$file" ] && [ -f "$modules/$name" ] || continue
          if cmp -s "$file" "$modules/$name"; then
            ln -sfn "${modules#"$root"}/$name" "$file"
          fi
        done
      done
    done
  done
}

# A prefix is finished when its stamp is there: a wineboot that was killed
# halfway leaves a system.reg of its own, and such a prefix is made anew.
# It reports Windows 10, which Node.js needs. Wine's service processes start
# with the prefix and outlive it: they get no output of anyone's to hold
# open, only the log's file. The server writes the registry files only as
# it ends, a few seconds after the last program; the whole making runs in
# one start of the runner, as each start of arm64-run.sh ends every process
# it started.
#
# A wineboot costs seconds of CPU, a minute under qemu, and a run of make
# test makes some twenty prefixes of four Windows. So each Windows is booted
# once a source tree, into build/wine-templates/WINDOWS (PLAINSH_WINE_TEMPLATES,
# empty for none), where nothing runs after its making, and each prefix of
# it is a copy: a prefix holds no path of its own, only links relative to
# itself, to Linux's root and to the home folder. A template made with
# another root is not taken.
facts="$windows $wine $arch $root"
templates=${PLAINSH_WINE_TEMPLATES-$(dirname "$(dirname "$here")")/build/wine-templates}
template=
if [ ! -e "$stamp" ] && [ -n "$templates" ] && [ "$prefix" != "$templates/$windows" ]; then
  template=$templates/$windows
  "$0" "$windows" "$template" || exit 2
  [ "$(cat "$template/.plainsh-prefix")" = "$facts" ] || template=
fi
if [ ! -e "$stamp" ]; then
  log=$prefix.log
  mkdir -p "$(dirname "$prefix")"
  (
    flock 9
    [ -e "$stamp" ] && exit 0
    if [ -e "$prefix" ]; then
      # Only a prefix, or what a wineboot left of one, is made anew.
      [ -e "$prefix/system.reg" ] || [ -e "$prefix/dosdevices" ] ||
        [ -z "$(ls -A "$prefix")" ] ||
        { echo "$prefix is no Wine prefix" >"$log"; exit 1; }
      rm -rf "$prefix"
    fi
    if [ -n "$template" ]; then
      # Copied whole before it takes the prefix's name.
      rm -rf "$prefix.part"
      cp -a "$template" "$prefix.part" >"$log" 2>&1 &&
        rm -f "$prefix.part/.plainsh-prefix" && mv "$prefix.part" "$prefix" &&
        echo "$facts" >"$stamp"
    else
      run sh -c "wine wineboot && wine winecfg /v win10 && wineserver -w" \
        </dev/null >"$log" 2>&1 && [ -e "$prefix/system.reg" ] && link_modules &&
        echo "$facts" >"$stamp"
    fi
  ) 9>"$prefix.lock" || {
    tail -n 20 "$log" >&2
    echo "wine.sh: cannot create the $windows Wine prefix $prefix; its log is $log" >&2
    # On a full disk the server can end with status 0 without writing the
    # registry files.
    free=$(df -Pk "$(dirname "$prefix")" | awk 'NR == 2 { print $4 }')
    [ "$free" -ge 1048576 ] || echo "only $((free / 1024)) MB are free there" >&2
    exit 2
  }
fi
kind=$(sed -n 's/^#arch=//p' "$prefix/system.reg")
[ "$kind" = "$arch" ] || {
  echo "wine.sh: the Wine prefix $prefix is $kind, not $arch: remove it" >&2
  exit 2
}
[ $# -gt 0 ] || exit 0
# A Windows program, or a shell's script of them (`sh -c`), is watched from
# outside (wine_watch.py): if the prefix's server ends or stops under it,
# its run is ended within half a minute and fails, where the program itself
# would wait for good. A user's run at a terminal, who can end it, is not.
# The watch runs on Debian's Python, which starts in a fraction of the time
# of a version manager's shim.
if { [ "$1" = wine ] || [ "$1" = sh ]; } && [ ! -t 0 ]; then
  python=/usr/bin/python3
  [ -x $python ] || python=python3
  exec $python -S "$here/wine_watch.py" "$prefix" "$windows" -- env -i "${kept[@]}" "${runner[@]}" "$@"
fi
run "$@"
