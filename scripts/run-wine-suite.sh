#!/usr/bin/env bash
# Runs the Windows build's CTest under Wine: a persistent server for the
# build's own prefix, warmed before CTest so no test pays for the start, and
# stopped at the end. Called by test-windows.sh on a private Xvfb.
# Usage: run-wine-suite.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1
export WINEPREFIX=${WINEPREFIX:-$PWD/$build/wineprefix} WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
wine=${WINE_LOADER:-/usr/lib/wine/wine64}
mkdir -p "$WINEPREFIX"
# A full drive for the Windows tool's cases: a small tmpfs as drive S: of
# this prefix, where we may mount one (as root); without it those cases skip.
small_drive=$PWD/$build/small-drive
mkdir -p "$small_drive" "$WINEPREFIX/dosdevices"
if mountpoint -q "$small_drive" || mount -t tmpfs -o size=1m tmpfs "$small_drive" 2>/dev/null; then
  ln -sfn "$small_drive" "$WINEPREFIX/dosdevices/s:"
  export VORPA_SMALL_DRIVE='S:'
fi
stop_wine() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  if mountpoint -q "$small_drive"; then umount "$small_drive" || true; fi
}
trap stop_wine EXIT
wineserver -p || true  # an already running server of this prefix serves as well
timeout 300 "$wine" wineboot </dev/null >/dev/null 2>&1
# Without a window manager, unmanaged windows: captions drawn, no stall on
# destroy.
timeout 60 "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f \
  </dev/null >/dev/null 2>&1
exclude=$(grep -v '^#' tests/windows/posix_bound_cases.txt | grep -v '^$' | paste -sd '|')
# A Wine process that dies as it starts is tried again by scripts/wine-launch.sh
# (the tests' launcher); a failing case fails once.
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 300 -E "$exclude"
