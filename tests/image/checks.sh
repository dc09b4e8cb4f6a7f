# The image checks' way of saying each check, sourced by the scripts here:
# `check WHAT COMMAND...` runs COMMAND, says ok or FAILED with WHAT, and
# counts the failures in $failures.
failures=0
check() {
  local what=$1
  shift
  if "$@"; then
    echo "ok: $what"
  else
    echo "FAILED: $what"
    failures=$((failures + 1))
  fi
}
