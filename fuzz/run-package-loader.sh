#!/usr/bin/env bash
# Builds the package loader's fuzzer with clang and runs it for SECONDS
# (default 600) on all cores. The seed corpus is written by the library
# itself; what the fuzzer learns is kept in the build folder between runs.
# Usage: fuzz/run-package-loader.sh [SECONDS]
set -euo pipefail
source "$(dirname "$0")/common.sh"
fuzz_build package_loader_fuzzer package_seed_maker
seeds=$build_dir/fuzz/package-loader-seeds
corpus=$build_dir/fuzz/package-loader-corpus
mkdir -p "$corpus" "$build_dir/fuzz/artifacts"
"$build_dir/fuzz/package_seed_maker" "$seeds"
jobs=${FUZZ_JOBS:-$(nproc)}
export TMPDIR=${FUZZ_TMPDIR:-/dev/shm}
# A limit of 256 MiB per input keeps a claim of gigabytes from passing
# unnoticed: reserving it would exceed the malloc limit and count as a crash.
"$build_dir/fuzz/package_loader_fuzzer" "$corpus" "$seeds" \
  -max_total_time="$seconds" -fork="$jobs" -malloc_limit_mb=256 -rss_limit_mb=2048 \
  -max_len=65536 -artifact_prefix="$build_dir/fuzz/artifacts/" -print_final_stats=1
