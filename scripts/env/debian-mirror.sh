#!/usr/bin/env bash
# Prints the first Debian mirror in this machine's apt sources, in either
# format, for the root file systems that the project makes with mmdebstrap;
# the mirror is never written into the tree.
set -euo pipefail
mirror=$(
  {
    sed -n 's/^URIs:[[:space:]]*//p' /etc/apt/sources.list.d/*.sources 2>/dev/null
    awk '$1 == "deb" { sub(/^\[[^]]*\] */, "", $2); print $2 }' \
      /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null
    true
  } | tr ' ' '\n' | { grep -E '/debian/?$' || true; } | head -n 1
)
if [ -z "$mirror" ]; then
  echo "debian-mirror.sh: no Debian mirror (a URI ending in /debian) in apt's sources" >&2
  exit 1
fi
echo "$mirror"
