#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite: Linux
# first, then the Windows DLL under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
scripts/with-xvfb.sh ctest --test-dir "${BUILD_DIR:-build}" --output-on-failure -j "$(nproc)"
# Second stage: Vorpa.dll cross-built and tested under Wine.
scripts/test-windows.sh
