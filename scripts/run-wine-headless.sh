#!/usr/bin/env bash
# The Windows build without a display: a fresh Wine server for the build's
# prefix started with DISPLAY unset, the window's no-display case, and the
# DLL host's round trip. Called by test-windows.sh after the run on Xvfb.
# Usage: run-wine-headless.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1
export WINEPREFIX=${WINEPREFIX:-$PWD/$build/wineprefix} WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY
wine=/usr/lib/wine/wine64
stop_wine() { wineserver -k 2>/dev/null || true; wineserver -w 2>/dev/null || true; }
trap stop_wine EXIT
stop_wine  # a server started on a display would lend it to us
wineserver -p
work=$(mktemp -d "${TMPDIR:-/tmp}/vorpa-headless-XXXXXX")
trap 'stop_wine; rm -rf "$work"' EXIT
cd "$build"
VORPA_EXPECT_NO_DISPLAY=1 timeout 120 "$wine" tests/windows/win32_window_tests.exe \
  --gtest_filter='ProgressWindowWithoutDisplay.*' </dev/null
timeout 120 "$wine" tests/windows/dll_host.exe Vorpa.dll "Z:${work//\//\\}" </dev/null
echo "headless: the window is not made and the DLL's round trip passes without a display"
