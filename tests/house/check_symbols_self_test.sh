#!/usr/bin/env bash
# The symbol check against the fixture libraries of bad_symbols/ (built by
# CMake as libvorpa_ROOM.a), where some rooms call against the direction
# beside calls that are allowed: it must fail and name exactly these. A
# library of no room is refused.
# Usage: check_symbols_self_test.sh LIBRARY...
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
expected=$(
  cat <<'EOF'
libvorpa_codec.a[codec.cpp.o]: codec uses fixture::ProgressWork(), defined in progress
libvorpa_codec.a[codec.cpp.o]: codec uses int fixture::Twice<3>(), defined in progress
libvorpa_interface.a[interface.cpp.o]: interface uses fixture::EngineWork(), defined in engine
libvorpa_platform.a[platform.cpp.o]: platform uses fixture::NotifyWork(), defined in notify
EOF
)
status=0
actual=$(bash "$here/check_symbols.sh" "$@") || status=$?
if [ "$status" -ne 1 ]; then
  echo "check_symbols.sh exited $status on the fixture, expected 1" >&2
  exit 1
fi
if [ "$actual" != "$expected" ]; then
  diff <(echo "$expected") <(echo "$actual") >&2 || true
  exit 1
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
ln -s "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")" "$scratch/libvorpa_tools.a"
status=0
message=$(bash "$here/check_symbols.sh" "$1" "$scratch/libvorpa_tools.a" 2>&1) || status=$?
if [ "$status" -ne 2 ] || [ "$message" != "$scratch/libvorpa_tools.a: no room of cmake/Rooms.cmake" ]; then
  echo "check_symbols.sh took a library of no room: exit $status, \"$message\"" >&2
  exit 1
fi
