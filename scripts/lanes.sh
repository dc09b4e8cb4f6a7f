#!/usr/bin/env bash
# Which lanes of the tests this machine can run, found by trying what each
# needs, decided once for a run, and what make test says at its end:
#   lanes.sh decide FILE [LANE...]   tries each lane (unless named, those
#                                    that PLAINSH_PRESETS's presets need)
#                                    and writes the decision to FILE, a line
#                                    a lane: "LANE: runs", or "LANE: not
#                                    run: WHY; to run it: HOW"
#   lanes.sh check LANE...           the same lines, on standard output;
#                                    status 0 if all run
#   lanes.sh presets FILE            the presets of PLAINSH_PRESETS whose
#                                    lanes FILE says run
#   lanes.sh report FILE PRESET...   make test's closing lines, after it
#                                    ran PRESETs
#   lanes.sh templates FILE          boots, side by side, the Wine template
#                                    of each Windows whose Wine's lane FILE
#                                    says runs (wine.sh's, which every
#                                    prefix of the source's trees copies), so
#                                    that make test's builds and the boots
#                                    share the time before the tests
# make test decides first, and its presets' configure and its report read
# that one FILE (CMakeLists.txt). The lanes and what each preset needs are
# tests/matrix.json's; how to try each lane is here, as try_LANE: host (the
# native unit tests and static checks), sanitize (clang's sanitizers and
# libFuzzer), wine8 (Debian 12's Wine), hosts (the pinned host programs in
# the cache, as make hosts leaves them), wine10 (Debian 13's Wine 10 in
# its root) and arm64 (arm64 Wine in its root through qemu-user).
#
# A lane that cannot run is left out, and nothing else with it. With
# CI=true or PLAINSH_ALL_LANES=1 every lane must run: `check` then exits
# with 2 for one that cannot, and `report` with 1. PLAINSH_NO_LANES (lanes
# separated by blanks or commas) leaves lanes out as if this machine could
# not run them. The roots are PLAINSH_WINE10_ROOT and
# PLAINSH_WINE_ARM64_ROOT, by default in plainsh's cache.
set -euo pipefail
here=$(dirname "$(realpath "$0")")
source_dir=$(dirname "$here")
# shellcheck source=env/roots.sh
. "$here/env/roots.sh"
matrix() { "$here/env/matrix.py" "$@"; }

LANES=$(matrix lanes | tr '\n' ' ')
declare -A root_folder=()
while read -r wine folder; do root_folder[$wine]=$folder; done < <(matrix --table wines root)
wine10_root=${PLAINSH_WINE10_ROOT:-$(plainsh_cache)/${root_folder[wine10]}}
arm64_root=${PLAINSH_WINE_ARM64_ROOT:-$(plainsh_cache)/${root_folder[arm64]}}
required=no
if [ "${CI:-}" = true ] || [ "${PLAINSH_ALL_LANES:-}" = 1 ]; then
  required=yes
fi
BOOTSTRAP="sudo scripts/bootstrap.sh test"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# What the tests bind into a root: the work tree, and the cache.
binds=$source_dir
[ ! -d "$(plainsh_cache)" ] || binds=$binds:$(plainsh_cache)

# Each try_LANE says nothing and returns 0 when the lane can run, else
# prints why and what would enable it, as "WHY|COMMAND".
try_host() {
  command -v cmake >/dev/null && command -v g++ >/dev/null &&
    [ -d /usr/src/googletest ] || { echo "its compiler, CMake or GoogleTest is missing|$BOOTSTRAP"; return 1; }
}

try_sanitize() {
  printf 'extern "C" int LLVMFuzzerTestOneInput(const char *, unsigned long) { return 0; }\n' \
    >"$scratch/fuzz.cpp"
  clang++ -fsanitize=fuzzer,address,undefined "$scratch/fuzz.cpp" -o "$scratch/fuzz" \
    >/dev/null 2>&1 || { echo "clang cannot build a sanitized fuzzer|$BOOTSTRAP"; return 1; }
}

try_wine8() {
  # Debian's wine32 and wine64 loaders, the 32-bit and 64-bit prefixes'.
  [ -x /usr/lib/wine/wine ] && [ -x /usr/lib/wine/wine64 ] &&
    wine --version >/dev/null 2>&1 || { echo "Wine 8 (wine, wine32, wine64) is missing|$BOOTSTRAP"; return 1; }
}

try_hosts() {
  # Every pinned host program in the cache, and the registry's tree, as
  # `make hosts` leaves them: the configure step only looks there.
  local missing
  missing=$("$here/env/fetch-hosts.sh" --cached) && return 0
  echo "the host programs' cache lacks $missing of them|make hosts, on a machine that reaches the npm registry, once; the cache then serves offline"
  return 1
}

try_wine10() {
  local said
  command -v bwrap >/dev/null || { echo "bubblewrap is missing|$BOOTSTRAP"; return 1; }
  root_wine "$wine10_root" || { echo "there is no Wine 10 root in $wine10_root|$BOOTSTRAP"; return 1; }
  if ! said=$(WINEPREFIX=$scratch/prefix PLAINSH_WINE_BINDS=$binds \
              "$here/env/root-run.sh" "$wine10_root" /usr/bin/true 2>&1); then
    echo "bubblewrap cannot enter the root with the work tree here (${said//$'\n'/ })|a machine that allows user namespaces and mounts, and for a root made by root, $BOOTSTRAP as yourself (docs/test-world.md, The lanes)"
    return 1
  fi
}

try_arm64() {
  local said
  command -v bwrap >/dev/null || { echo "bubblewrap is missing|$BOOTSTRAP"; return 1; }
  # The way first: a machine that has none needs more than the root.
  if ! said=$("$here/env/arm64-run.sh" --how "$arm64_root.qemu"); then
    case $said in
    Linux*) echo "$said|as root: apt-get install qemu-user-static binfmt-support" ;;
    *) echo "$said|a machine that allows user namespaces and mounts (docs/test-world.md, The lanes)" ;;
    esac
    return 1
  fi
  root_wine "$arm64_root" && [ -x "$arm64_root.qemu" ] ||
    { echo "there is no arm64 Wine root in $arm64_root|$BOOTSTRAP"; return 1; }
  # An arm64 program of the root, run as the tests run Wine there.
  if ! said=$(WINEPREFIX=$scratch/prefix PLAINSH_WINE_BINDS=$binds \
              "$here/env/arm64-run.sh" "$arm64_root.qemu" \
              "$here/env/root-run.sh" "$arm64_root" /usr/bin/true 2>&1); then
    echo "its programs do not run here (${said//$'\n'/ })|see docs/test-world.md, The arm64 Wine"
    return 1
  fi
}

disabled() {
  local lane=$1
  local no=${PLAINSH_NO_LANES:-}
  [[ " ${no//,/ } " == *" $lane "* ]]
}

# Each preset's lanes, and its tree's own, from one read of the file.
declare -A preset_needs=() preset_tree=()
presets=
while read -r preset needs tree; do
  presets="$presets $preset"
  preset_needs[$preset]=${needs//,/ }
  preset_tree[$preset]=${tree//,/ }
  [ "$tree" != - ] || preset_tree[$preset]=
done < <(matrix --table presets lanes tree_lanes)
# What make test was asked to run.
asked=${PLAINSH_PRESETS:-$presets}
known_preset() {
  [ -n "${preset_needs[$1]:-}" ] || { echo "lanes.sh: no preset $1 (PLAINSH_PRESETS)" >&2; exit 2; }
}
known_lane() {
  case " $LANES " in *" $1 "*) ;; *) echo "lanes.sh: no lane $1 ($LANES)" >&2; exit 2 ;; esac
}

# check_lane LANE: "runs", or why not and what would enable it.
# Each lane is tried once a run of this script.
declare -A checked=() checked_status=()
check_lane() {
  local lane=$1 why status=1
  if [ -z "${checked[$lane]:-}" ]; then
    if disabled "$lane"; then
      why="PLAINSH_NO_LANES names it|leave it out of PLAINSH_NO_LANES"
    elif why=$("try_$lane"); then
      status=0
    fi
    if [ $status -eq 0 ]; then
      checked[$lane]="$lane: runs"
    else
      checked[$lane]="$lane: not run: ${why%%|*}; to run it: ${why#*|}"
    fi
    checked_status[$lane]=$status
  fi
  echo "${checked[$lane]}"
  return "${checked_status[$lane]}"
}

# decided FILE LANE: the decision's line for LANE, empty if FILE has none.
decided() {
  local line
  while IFS= read -r line; do
    case $line in "$2: "*) echo "$line"; return 0 ;; esac
  done <"$1"
}

# first_left FILE PRESET: the first lane of PRESET's that FILE does not
# let run, or nothing.
first_left() {
  local one
  for one in ${preset_needs[$2]}; do
    [ "$(decided "$1" "$one")" = "$one: runs" ] || { echo "$one"; return 0; }
  done
}

case ${1:-} in
decide)
  [ $# -ge 2 ] || { echo "usage: lanes.sh decide FILE [LANE...]" >&2; exit 2; }
  file=$2
  shift 2
  if [ $# -eq 0 ]; then
    # The lanes of the presets asked for, in the file's order.
    for preset in $asked; do
      known_preset "$preset"
      needed="${needed:-} ${preset_needs[$preset]} ${preset_tree[$preset]}"
    done
    for lane in $LANES; do
      [[ " ${needed:-} " != *" $lane "* ]] || set -- "$@" "$lane"
    done
  fi
  for lane in "$@"; do known_lane "$lane"; done
  mkdir -p "$(dirname "$file")"
  for lane in "$@"; do
    check_lane "$lane" || true
  done >"$file.part"
  mv "$file.part" "$file"
  ;;
check)
  shift
  status=0
  for lane in "$@"; do
    known_lane "$lane"
    check_lane "$lane" || status=1
  done
  [ $status -eq 0 ] || [ $required = no ] || status=2
  exit $status
  ;;
presets)
  # Those of PLAINSH_PRESETS (all unless set) whose lanes run.
  for preset in $asked; do
    known_preset "$preset"
    [ -n "$(first_left "$2" "$preset")" ] || echo "$preset"
  done | tr '\n' ' '
  ;;
report)
  # What make test ran: the presets given here, of those it was asked for
  # (PLAINSH_PRESETS, all unless set). A preset asked for and not run is
  # its lane's, named with what went with it; a preset run whose own lanes
  # did not run, with its tests that were left out.
  file=$2
  shift 2
  ran=" $* "
  status=0
  declare -A left_presets=()
  order=
  for preset in $asked; do
    known_preset "$preset"
    [[ $ran == *" $preset "* ]] && continue
    lane=$(first_left "$file" "$preset")
    needs=${preset_needs[$preset]}
    [ -n "$lane" ] || lane=${needs%% *}
    [ -n "${left_presets[$lane]:-}" ] || order="$order $lane"
    left_presets[$lane]="${left_presets[$lane]:-}${left_presets[$lane]:+, }$preset"
  done
  for lane in $order; do
    line=$(decided "$file" "$lane")
    case $line in
    "" | *": runs") line="$lane: not run: make test did not run its presets" ;;
    esac
    echo "make test: lane $line (the presets ${left_presets[$lane]})"
    tests=
    for preset in ${left_presets[$lane]//,/}; do
      for one in ${preset_tree[$preset]}; do
        [[ "$tests, " == *" $one.*, "* ]] || tests="$tests${tests:+,} $one.*"
      done
    done
    if [ -n "$tests" ]; then
      echo "make test: with lane $lane, none of their trees' tests were run, their lanes'$tests among them"
    fi
    [ $required = no ] || status=1
  done
  for preset in "$@"; do
    known_preset "$preset"
    for lane in ${preset_tree[$preset]}; do
      line=$(decided "$file" "$lane")
      [ "$line" != "$lane: runs" ] || continue
      [ -n "$line" ] || line="$lane: not run: it was not decided"
      echo "make test: lane $line (the preset $preset: its $lane.* tests)"
      [ $required = no ] || status=1
    done
  done
  [ $status -eq 0 ] || echo "make test: with CI=true or PLAINSH_ALL_LANES=1 every lane must run"
  # Every test that was run again, and why: the tests print "plainsh-retry:
  # WHY" where Wine failed a program of theirs (its start, or its server
  # crashing under it), once a run of it; CTest
  # keeps each test's output in the tree's results.xml.
  for preset in "$@"; do
    "$here/retries.py" "$preset" "$source_dir/build/$preset/results.xml"
  done
  exit $status
  ;;
templates)
  declare -A wine_lane=()
  while read -r wine lane; do wine_lane[$wine]=$lane; done < <(matrix --table wines lane)
  declare -A roots=([wine10]=$wine10_root [arm64]=$arm64_root)
  while read -r windows wine; do
    [ "$(decided "$2" "${wine_lane[$wine]}")" = "${wine_lane[$wine]}: runs" ] || continue
    PLAINSH_WINE_ROOT=${roots[$wine]:-} PLAINSH_WINE_BINDS='' \
      "$here/env/wine.sh" "$windows" "$source_dir/build/wine-templates/$windows" &
  done < <(matrix --table windows wine)
  status=0
  for job in $(jobs -p); do wait "$job" || status=1; done
  exit $status
  ;;
*)
  echo "usage: lanes.sh decide FILE [LANE...] | check LANE... | presets FILE | report FILE PRESET... | templates FILE" >&2
  exit 2
  ;;
esac
