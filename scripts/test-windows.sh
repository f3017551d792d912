#!/usr/bin/env bash
# The Windows stage: cross-builds Vorpa.dll for x86_64 and i686 with
# mingw-w64, checks both export tables, and runs the test suites and the C
# host program of both under Wine on a private Xvfb (and the x86_64 build once
# more without a display). Prints its own timing.
# Usage: test-windows.sh   (build folders: build-win64, build-win32)
set -euo pipefail
cd "$(dirname "$0")/.."
start=$(date +%s)
# 32-bit Wine runs the i686 suite; it needs the i386 architecture's lists.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
  apt-get update -qq
fi
scripts/install-deps.sh mingw-w64 g++-mingw-w64-x86-64 g++-mingw-w64-i686 wine wine64 \
  wine32:i386 xauth fonts-wine dpkg-dev
installed=$(date +%s)

win64=${WIN64_BUILD_DIR:-build-win64}
win32=${WIN32_BUILD_DIR:-build-win32}
toolchain=cmake/mingw-w64.cmake
werror=(${VORPA_WERROR:+"-DVORPA_WERROR=$VORPA_WERROR"})
cmake -S . -B "$win64" -G Ninja -DCMAKE_TOOLCHAIN_FILE=$toolchain -DVORPA_MINGW_ARCH=x86_64 \
  "${werror[@]}" >/dev/null
cmake --build "$win64" -j "$(nproc)"
cmake -S . -B "$win32" -G Ninja -DCMAKE_TOOLCHAIN_FILE=$toolchain -DVORPA_MINGW_ARCH=i686 \
  "${werror[@]}" >/dev/null
cmake --build "$win32" -j "$(nproc)"
built=$(date +%s)

# Wine's desktop process picks the display when the prefix starts, so the
# server, the warm-up and the tests all run on the same private Xvfb.
WINEPREFIX="$PWD/$win64/wineprefix" scripts/with-xvfb.sh scripts/run-wine-suite.sh "$win64"
WINEPREFIX="$PWD/$win32/wineprefix" WINE_LOADER=wine \
  scripts/with-xvfb.sh scripts/run-wine-suite.sh "$win32"
export WINEPREFIX="$PWD/$win64/wineprefix"
# Once more with no display at all: the window cannot be made, and the
# host program's backup and restore run all the same.
scripts/run-wine-headless.sh "$win64"
done_at=$(date +%s)
echo "windows stage: packages $((installed - start)) s, builds $((built - installed)) s," \
  "prefix and tests under Wine $((done_at - built)) s, total $((done_at - start)) s"
