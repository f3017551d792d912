#!/usr/bin/env bash
# Fails, naming each place, when a tracked .c, .cpp or .h file differs from
# what clang-format makes of it with the repository's .clang-format. Debian's
# clang-format 14: other versions lay some constructs out differently.
# Usage: check-format.sh
set -euo pipefail
cd "$(dirname "$0")/.."
format=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$format" ]; then
  echo "check-format: clang-format is not installed (scripts/install-deps.sh installs it)" >&2
  exit 1
fi
if ! "$format" --version | grep -q 'version 14\.'; then
  echo "check-format: $format is not version 14: $("$format" --version)" >&2
  exit 1
fi
git ls-files -z '*.c' '*.cpp' '*.h' | xargs -0 "$format" --dry-run --Werror || {
  echo "check-format: the places above differ from clang-format; clang-format -i fixes them" >&2
  exit 1
}
