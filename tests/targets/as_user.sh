# shellcheck shell=bash
# What the make targets' checks share, sourced by each with its words
# SOURCE WORK: SOURCE, the tree, as an absolute path; WORK, made anew and
# entered, the folder of the user's own that make runs from; `fail`, which
# says FAILED and counts in $problems; and `user_make`, make of SOURCE as a
# user starts it, with none of the test run's own make settings.
source=$(realpath "$1")
work=$2
problems=0
fail() { echo "FAILED: $*"; problems=$((problems + 1)); }
user_make() { env -u MAKEFLAGS -u MAKELEVEL -u MFLAGS make -C "$source" "$@"; }
rm -rf "$work"
mkdir -p "$work"
cd "$work" || exit 2
