#!/usr/bin/env bash
# Times one repaint of the progress window (with and without text) under a
# private Xvfb and prints it against bzip2's time for one input chunk.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
cmake --build "$build_dir" --target paint_cost >/dev/null
scripts/with-xvfb.sh "$build_dir/bench/paint_cost"
