#!/usr/bin/env bash
# Runs a Windows program under Wine for CTest and gtest_discover_tests.
# Now and then a Wine process dies as it starts when many start at once: it
# fails within a fraction of a second and prints nothing. Only such a start
# is tried again, twice at most; a run that printed anything, or ran for a
# second or more, counts as it is, so a real failure fails once. The output
# streams through as it comes, so a case that hangs still shows its log.
# Usage: wine-launch.sh LOADER PROGRAM [ARG...]
set -uo pipefail
printed=$(mktemp)
trap 'rm -f "$printed"' EXIT
for attempt in 1 2 3; do
  started=$(date +%s%N)
  "$@" | tee "$printed"
  status=${PIPESTATUS[0]}
  elapsed_ms=$((($(date +%s%N) - started) / 1000000))
  if [ "$status" -eq 0 ] || [ -s "$printed" ] || [ "$elapsed_ms" -ge 1000 ]; then
    break
  fi
  echo "wine-launch: start $attempt of $2 died after $elapsed_ms ms (status $status)" >&2
done
exit "$status"
