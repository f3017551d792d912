#!/usr/bin/env bash
# Configures and builds into BUILD_DIR (default: build). Extra arguments go to
# cmake; VORPA_WERROR=ON in the environment makes warnings errors.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja ${VORPA_WERROR:+"-DVORPA_WERROR=$VORPA_WERROR"} "$@" >/dev/null
cmake --build "$build_dir" -j "$(nproc)"
