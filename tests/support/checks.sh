# Sourced by the shell-driven checks: check DESCRIPTION COMMAND... runs
# COMMAND, prints "ok:" or "FAILED:" with DESCRIPTION and counts failures
# in $failures, so that a script reports every check before it fails.
failures=0

check() {
  local what=$1
  shift
  if "$@"; then
    echo "ok: $what"
  else
    echo "FAILED: $what" >&2
    failures=$((failures + 1))
  fi
}
