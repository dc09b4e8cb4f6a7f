# shellcheck shell=bash
# What the scripts that make the tests' root file systems share (sourced by
# wine10-root.sh, wine-arm64-root.sh and measure-targets.sh): the cache they
# live in, and one way of making a root. A root is made under a lock as
# ROOT.part, stamped with what it was made of, and moved into place; a
# failure leaves its log beside it. Only a folder that is empty or one of
# plainsh's own is ever removed.

# The home of the user who ran sudo, when running as root under sudo; else
# nothing, with status 1.
sudo_home() {
  [ -n "${SUDO_USER:-}" ] && [ "$(id -u)" -eq 0 ] || return 1
  getent passwd "$SUDO_USER" | cut -d: -f6
}

# plainsh's cache, outside any source tree: the user's, also under sudo.
plainsh_cache() {
  local home
  if home=$(sudo_home); then
    echo "$home/.cache/plainsh"
  else
    echo "${XDG_CACHE_HOME:-${HOME:-/var/tmp}/.cache}/plainsh"
  fi
}

# The cache's folder, made as its user's, so that a root made under sudo
# leaves the user a cache that is the user's own.
make_cache() {
  local cache=$1 missing=()
  [ ! -d "$cache" ] || return 0
  if sudo_home >/dev/null; then
    while [ ! -d "$cache" ]; do
      missing=("$cache" "${missing[@]}")
      cache=$(dirname "$cache")
    done
    install -d -o "$SUDO_USER" -g "$(id -g "$SUDO_USER")" "${missing[@]}"
  else
    mkdir -p "$cache"
  fi
}

# root_wine ROOT: ROOT has Wine. Its /usr/bin/wine is a link to an absolute
# path, which only resolves inside the root: the link itself is looked at.
root_wine() {
  [ -L "$1/usr/bin/wine" ] || [ -x "$1/usr/bin/wine" ]
}

# root_made ROOT STAMP: ROOT is finished and was made of STAMP.
root_made() {
  [ "$(cat "$1/.plainsh-root" 2>/dev/null)" = "$2" ]
}

# root_clear PATH: PATH is gone afterwards if it was absent, an empty
# folder, a root of plainsh's (stamped), or a partial one that root_begin
# marked; anything else stops the script.
root_clear() {
  local path=$1
  if [ -e "$path" ] || [ -L "$path" ]; then
    if ! [ -d "$path" ] || ! { [ -e "$path/.plainsh-root" ] ||
         [ -e "$path.plainsh" ] || [ -z "$(ls -A "$path")" ]; }; then
      echo "$(basename "$0"): $path is not a root of plainsh's:" \
           "move it away, or name another folder" >&2
      exit 1
    fi
    rm -rf "$path"
  fi
  rm -f "$path.plainsh"
}

# root_begin ROOT: holds ROOT's lock until the script ends.
root_begin() {
  local root=$1
  make_cache "$(dirname "$root")"
  exec 9>"$root.lock"
  flock 9
}

# root_start ROOT: after root_begin and a last root_made, clears the old
# root and the last try's part.
root_start() {
  local root=$1
  root_clear "$root.part"
  root_clear "$root"
  touch "$root.part.plainsh"
}

# root_fail LOG WHAT: the log's end, and what failed.
root_fail() {
  tail -n 20 "$1" >&2
  echo "$(basename "$0"): $2; its log is $1" >&2
  exit 1
}

# root_home ROOT: under sudo, the invoking user's home inside ROOT, as that
# user's own, where bubblewrap run by the user can make its mount points
# (root-run.sh) for the user's work tree and cache.
root_home() {
  local root=$1 home
  [ -d "$root" ] && home=$(sudo_home) && [ -n "$home" ] && [ "$home" != / ] || return 0
  mkdir -p "$root$(dirname "$home")"
  install -d -o "$SUDO_USER" -g "$(id -g "$SUDO_USER")" "$root$home"
}

# root_make ROOT STAMP MAKE [MADE]: ROOT made of STAMP, unless it is: under
# its lock, the command MAKE PART LOG fills the folder PART (ROOT.part),
# writing what it says to LOG (ROOT.log). MADE, a command, also says
# whether ROOT is finished (the stamp alone by default).
root_make() {
  local root=$1 stamp=$2 make=$3 made=${4:-true}
  root_made "$root" "$stamp" && $made && return 0
  root_begin "$root"
  root_made "$root" "$stamp" && $made && return 0
  root_start "$root"
  "$make" "$root.part" "$root.log" || root_fail "$root.log" "$make failed"
  root_finish "$root" "$stamp"
}

# root_finish ROOT STAMP: the part stamped and moved into place.
root_finish() {
  local root=$1 stamp=$2
  echo "$stamp" >"$root.part/.plainsh-root"
  mv "$root.part" "$root"
  rm -f "$root.part.plainsh" "$root.log"
}
