#!/usr/bin/env bash
# Builds the tool's tree supplement reader's fuzzer with clang and runs it
# for SECONDS (default 600) on all cores, from a few supplements of real
# shape; what it learns is kept in the build folder between runs.
# Usage: fuzz/run-tree-supplement.sh [SECONDS]
set -euo pipefail
source "$(dirname "$0")/common.sh"
fuzz_build tree_supplement_fuzzer
seeds=$build_dir/fuzz/tree-supplement-seeds
corpus=$build_dir/fuzz/tree-supplement-corpus
mkdir -p "$seeds" "$corpus" "$build_dir/fuzz/artifacts"
times='mode=0644 uid=0 gid=0 uname=root gname=root mtime=1700000000.123456789 atime=-1.500000000'
printf '#vorpa-supplement 1\n#end\n' >"$seeds/empty"
printf '#vorpa-supplement 1\na type=file %s\nb\\040c type=hardlink link=a\nd type=dir %s\nd/e type=symlink link=../a %s\n#end\n' \
  "$times" "$times" "$times" >"$seeds/tree"
jobs=${FUZZ_JOBS:-$(nproc)}
"$build_dir/fuzz/tree_supplement_fuzzer" "$corpus" "$seeds" \
  -max_total_time="$seconds" -fork="$jobs" -rss_limit_mb=2048 -max_len=200000 \
  -artifact_prefix="$build_dir/fuzz/artifacts/" -print_final_stats=1
