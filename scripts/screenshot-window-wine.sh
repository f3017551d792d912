#!/usr/bin/env bash
# Takes a PNG of the "Backup / Restore" window as Wine draws it: the Windows
# build's show_progress_window under Wine on a private Xvfb, captured with
# xwd. Needs a built build-win64 (scripts/test-windows.sh), xwd and netpbm.
# Usage: screenshot-window-wine.sh [OUT.png]   (default: docs/progress-window-wine.png)
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/progress-window-wine.png}
build=${WIN64_BUILD_DIR:-build-win64}
export WINEPREFIX="$PWD/$build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
work=$(mktemp -d "${TMPDIR:-/tmp}/vorpa-shot-XXXXXX")
trap 'rm -rf "$work"' EXIT
cat >"$work/shoot.sh" <<SHOT
set -e
wineserver -p || true
/usr/lib/wine/wine64 wineboot </dev/null >/dev/null 2>&1
/usr/lib/wine/wine64 "$build/tests/progress/show_progress_window.exe" 57 \
  "Datei wird gepackt ..." 4000 &
sleep 2.5
xwd -silent -name 'Backup / Restore' | xwdtopnm 2>/dev/null | pnmtopng >"$work/shot.png"
wait
wineserver -k || true
SHOT
scripts/with-xvfb.sh bash "$work/shoot.sh"
mkdir -p "$(dirname "$out")"
mv "$work/shot.png" "$out"
echo "screenshot-window-wine: wrote $out ($(stat -c %s "$out") bytes)"
