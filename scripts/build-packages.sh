#!/usr/bin/env bash
# Builds the three Debian packages (vorpa, libvorpa0, libvorpa-dev) with
# CPack into BUILD_DIR/packages: a build for /usr without the suites or their
# test seams, compiled and linked with Debian's hardening flags as
# dpkg-buildflags gives them (all of them: fortify, stack protector, relro,
# bindnow, PIE), and with the tool built without the window, so that the
# command-line tool needs no X11 library (the library keeps its window).
# Extra arguments go to CMake's configure step.
# Usage: build-packages.sh [CMAKE_ARG...]   (PACKAGE_BUILD_DIR, default build-deb)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${PACKAGE_BUILD_DIR:-build-deb}

flag() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }
# CMake has no variable for the preprocessor's flags (-D_FORTIFY_SOURCE=2):
# they go with the compilers'.
cppflags=$(flag CPPFLAGS)
ldflags=$(flag LDFLAGS)
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_INSTALL_PREFIX=/usr -DVORPA_BUILD_TESTS=OFF -DVORPA_TOOL_WINDOW=OFF \
  "-DCMAKE_C_FLAGS=$cppflags $(flag CFLAGS)" "-DCMAKE_CXX_FLAGS=$cppflags $(flag CXXFLAGS)" \
  "-DCMAKE_EXE_LINKER_FLAGS=$ldflags" "-DCMAKE_SHARED_LINKER_FLAGS=$ldflags" \
  ${VORPA_WERROR:+"-DVORPA_WERROR=$VORPA_WERROR"} "$@"
cmake --build "$build_dir" -j "${BUILD_JOBS:-$(nproc)}"
rm -rf "$build_dir/packages"
(cd "$build_dir" && cpack)
