#!/usr/bin/env bash
# Builds plainsh.exe, plainsh-status.exe and the release archives again from
# the same source, as `make dist` does, in a build folder of another name,
# and compares the bytes with the build under test's (IMAGE, and
# plainsh-status.exe beside it). That build is made with no host program
# cache and no registry: the release needs neither.
# check_reproducible.sh SOURCE_DIR PRESET TOOLCHAIN_FILE WORK_DIR IMAGE [ARCHIVES]
# Without ARCHIVES, the two programs alone (as the release-arm64 preset
# builds them).
set -eu
source_dir=$1 preset=$2 toolchain=$3 work=$4 image=$5 archives=${6:-}
targets=dist
[ -n "$archives" ] || targets="plainsh plainsh_status"
rm -rf "$work"
mkdir -p "$work/empty-home"
tree=$work/a-second-build-folder-with-a-longer-name
log=$tree.log
(
  cd "$source_dir"
  # git's settings stay the user's: a checkout that is another user's, as
  # CI's is, reads only where the user has told git that it is safe.
  export GIT_CONFIG_GLOBAL=${GIT_CONFIG_GLOBAL:-$HOME/.gitconfig}
  export HOME=$work/empty-home XDG_CACHE_HOME=$work/empty-home/.cache
  export npm_config_registry=http://127.0.0.1:9/
  cmake --preset "$preset" -B "$tree" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DPLAINSH_DIST_DIR="$tree/dist" -DPLAINSH_X64_TREE="$tree/x64" \
    -DPLAINSH_ARM64_TREE="$tree/arm64" \
    --no-warn-unused-cli &&
    cmake --build "$tree" --target $targets
) >"$log" 2>&1 || { cat "$log"; echo "FAILED: the release build"; exit 1; }

failed=0
same() {  # same WHAT FILE FILE
  if cmp -s "$2" "$3"; then
    echo "ok: $1 the same"
  else
    echo "FAILED: $1 differ: $2 $3"
    failed=1
  fi
}
if grep -q "Host program" "$log" || [ -n "$(ls -A "$work/empty-home")" ]; then
  echo "FAILED: the release build fetched host programs"
  failed=1
fi
same "image and the build under test's" "$tree/plainsh.exe" "$image"
same "plainsh-status.exe and the build under test's" \
  "$tree/plainsh-status.exe" "$(dirname "$image")/plainsh-status.exe"
[ -n "$archives" ] || exit $failed
# The archives, and the winget manifests in the folders of a submission.
written=$(cd "$archives" && find . -type f | sort)
[ -n "$written" ] || { echo "FAILED: no archives"; failed=1; }
for file in $written; do
  same "${file#./} and the build under test's" "$tree/dist/$file" "$archives/$file"
done
[ "$(cd "$tree/dist" && find . -type f | sort)" = "$written" ] ||
  { echo "FAILED: other archives: $(cd "$tree/dist" && find . -type f)"; failed=1; }
exit $failed
