#!/usr/bin/env bash
# The disk that each Linux job of CI takes at its peak, measured here:
#   ci-disk.sh WORK
# Each job of .github/workflows/ci.yml's Linux matrix runs in a fresh clone
# of this tree's HEAD in WORK, side by side, as CI runs it (CI=true, its
# make commands); every 5 seconds the clone's size is read (du), and its
# peak is printed with what every job has on the disk beside its clone:
# the packages that make test installs (with what they depend on, the
# base system's among them), the host programs' cache and the
# two Wine roots (as they are here, after a make test). A measurement, not
# part of make test.
set -euo pipefail
source=$(cd "$(dirname "$0")/../.." && pwd)
work=$(realpath -m "$1")
here=$(dirname "$(realpath "$0")")
# shellcheck source=../env/roots.sh
. "$here/../env/roots.sh"
cache=$(plainsh_cache)
mkdir -p "$work"

# name|presets|release, from the workflow itself.
mapfile -t jobs < <(python3 - "$source/.github/workflows/ci.yml" <<'PY'
import sys, yaml
for leg in yaml.safe_load(open(sys.argv[1]))["jobs"]["linux"]["strategy"]["matrix"]["include"]:
    print(f"{leg['presets'].replace(' ', '+')}|{leg['presets']}|{str(leg['release']).lower()}")
PY
)

mib() { echo $(($1 / 1024)); }
# The packages of make test's set and what they depend on, by their
# installed sizes (KiB): the bootstrap's set, as apt resolves it here.
set=$(bash -c 'source <(sed -n "/^declare -A sets/,/^now=/p" "$1"); echo ${sets[test]}' sh \
  "$source/scripts/bootstrap.sh")
# shellcheck disable=SC2086
packages=$(apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts \
    --no-breaks --no-replaces --no-enhances $set 2>/dev/null | grep -v '^ ' |
  sed 's/^<\(.*\)>$/\1/' | sort -u |
  awk 'NR == FNR { want[$1] = 1; next } { split($1, name, ":"); if (want[name[1]]) s += $2 }
       END { print s }' - <(dpkg-query -W -f='${Package}:${Architecture} ${Installed-Size}\n'))
hosts=$(du -sk "$cache/hosts" | cut -f1)
roots=$(du -skc "$cache/wine10" "$cache/wine-arm64" "$cache/wine-arm64.qemu" | tail -n 1 | cut -f1)

for job in "${jobs[@]}"; do
  IFS='|' read -r name presets release <<<"$job"
  clone=$work/$name
  rm -rf "$clone"
  git clone -q "$source" "$clone"
  (
    cd "$clone"
    peak=0
    {
      CI=true make test PLAINSH_PRESETS="$presets" </dev/null
      if [ "$release" = true ]; then make dist && make bundle; fi
    } >"$work/$name.log" 2>&1 &
    run=$!
    while kill -0 $run 2>/dev/null; do
      # Files come and go as du reads: it may say so, and count less.
      size=$(du -sk . 2>/dev/null | cut -f1 | head -n 1) || true
      [ "${size:-0}" -le "$peak" ] || peak=$size
      sleep 5
    done
    status=0
    wait $run || status=$?
    size=$(du -sk . | cut -f1)
    echo "$name|$status|$(mib "$peak")|$(mib "$size")" >"$work/$name.result"
  ) &
done
wait

echo "beside each clone: make test's packages $(mib "$packages") MiB, the host programs $(mib "$hosts") MiB, the roots $(mib "$roots") MiB"
echo
echo "| job (presets) | status | the clone at its peak | at the end | the job's peak, with the above |"
echo "|---|---|---|---|---|"
for job in "${jobs[@]}"; do
  IFS='|' read -r name _ _ <<<"$job"
  IFS='|' read -r _ status peak end <"$work/$name.result"
  total=$((peak + $(mib "$packages") + $(mib "$hosts") + $(mib "$roots")))
  echo "| ${name//+/ } | $status | $peak MiB | $end MiB | $total MiB |"
done
