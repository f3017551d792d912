#!/usr/bin/env bash
# Takes a PNG of the "Backup / Restore" window half-way through a real
# backup (of /usr/include/c++, or FOLDER), under a private Xvfb. A helper
# drives the backup through the export and captures the window with xwd at
# the first progress notification past 50 %. Needs xwd (x11-apps) and netpbm.
# Usage: screenshot-window.sh [OUT.png [FOLDER]]   (default: docs/progress-window.png)
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/progress-window.png}
folder=${2:-/usr/include/c++}
build_dir=${BUILD_DIR:-build}
for tool in Xvfb xwd xwdtopnm pnmtopng; do
  command -v "$tool" >/dev/null || { echo "screenshot-window: $tool is missing" >&2; exit 1; }
done
cmake --build "$build_dir" --target backup_window_snapshot >/dev/null
mkdir -p "$(dirname "$out")"
work=$(mktemp -d "${TMPDIR:-/tmp}/vorpa-shot-XXXXXX")
trap 'rm -rf "$work"' EXIT

# The window has no frame under Xvfb: xwd -name gives exactly the window.
capture="xwd -silent -name 'Backup / Restore' | xwdtopnm 2>/dev/null | pnmtopng > '$work/shot.png'"
scripts/with-xvfb.sh "$build_dir/tests/backup_window_snapshot" "$folder" "$work/backup" "$capture"
mv "$work/shot.png" "$out"
echo "screenshot-window: wrote $out ($(stat -c %s "$out") bytes)"
