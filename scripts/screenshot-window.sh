#!/usr/bin/env bash
# Takes a PNG of the progress window (half-filled bar, a line of text) under
# a private Xvfb. Needs xwd (x11-apps) and netpbm.
# Usage: screenshot-window.sh [OUT.png]   (default: docs/progress-window.png)
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/progress-window.png}
build_dir=${BUILD_DIR:-build}
for tool in Xvfb xwd xwininfo xwdtopnm pnmtopng; do
  command -v "$tool" >/dev/null || { echo "screenshot-window: $tool is missing" >&2; exit 1; }
done
cmake --build "$build_dir" --target show_progress_window >/dev/null
mkdir -p "$(dirname "$out")"

scripts/with-xvfb.sh bash -c '
  set -euo pipefail
  "$1" 50 "Die Datei Strand.jpg wurde hinzugefügt." 3000 &
  shown=$!
  for _ in $(seq 100); do
    xwininfo -name "Backup / Restore" 2>/dev/null | grep -q "IsViewable" && break
    sleep 0.05
  done
  sleep 0.3
  xwd -silent -name "Backup / Restore" | xwdtopnm 2>/dev/null | pnmtopng > "$2"
  wait "$shown"
' screenshot "$build_dir/tests/progress/show_progress_window" "$out"
echo "screenshot-window: wrote $out"
