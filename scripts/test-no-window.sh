#!/usr/bin/env bash
# The build without a window (-DVORPA_WINDOW=OFF) in its own folder: neither
# libvorpa.so nor vorpa needs an X11 library, its Linux suites pass (run on
# a private Xvfb, so they show that a display there changes nothing; the
# window display suites are not part of this build), and its Debian
# packages depend on no X11 library either.
# Usage: test-no-window.sh   (NO_WINDOW_BUILD_DIR, default build-nowindow)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${NO_WINDOW_BUILD_DIR:-build-nowindow}
x11_libraries='libX11|libXft|libXrender|libfontconfig|libxcb'

BUILD_DIR=$build_dir scripts/build.sh -DVORPA_WINDOW=OFF
failed=false
for binary in "$build_dir/libvorpa.so" "$build_dir/vorpa"; do
  if readelf -d "$binary" | grep NEEDED | grep -E "$x11_libraries"; then
    echo "test-no-window: $binary needs an X11 library" >&2
    failed=true
  fi
  if ldd "$binary" | grep -E "$x11_libraries"; then
    echo "test-no-window: $binary loads an X11 library" >&2
    failed=true
  fi
done
$failed && exit 1

scripts/with-xvfb.sh ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)"

rm -rf "$build_dir/packages"
(cd "$build_dir" && cpack >/dev/null 2>&1)
for deb in "$build_dir"/packages/*.deb; do
  if dpkg-deb -f "$deb" Depends | grep -iE 'libx11|libxft|libfontconfig'; then
    echo "test-no-window: $(basename "$deb") depends on an X11 library" >&2
    exit 1
  fi
done
echo "test-no-window: no X11 in the libraries, the tool or the packages; suites passed"
