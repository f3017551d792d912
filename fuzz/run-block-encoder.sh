#!/usr/bin/env bash
# Builds the block encoder's fuzzer with clang and runs it for SECONDS
# (default 600) on FUZZ_JOBS cores (default all). The seeds are text, noise,
# runs and periodic inputs in both of the fuzzer's modes at several levels;
# what the fuzzer learns is kept in the build folder.
# Usage: fuzz/run-block-encoder.sh [SECONDS]
set -euo pipefail
source "$(dirname "$0")/common.sh"
fuzz_build block_encoder_fuzzer
seeds=$build_dir/fuzz/block-encoder-seeds
corpus=$build_dir/fuzz/block-encoder-corpus
mkdir -p "$seeds" "$corpus" "$build_dir/fuzz/artifacts"
seed() {  # seed NAME CONTROL COMMAND...: the control byte, then what COMMAND writes
  { printf "\\$(printf '%03o' "$2")"; "${@:3}"; } >"$seeds/$1"
}
seed text 8 head -c 20000 /usr/share/common-licenses/GPL-3
seed text-level-1 0 head -c 60000 /usr/share/common-licenses/GPL-3
seed noise 8 head -c 4000 /dev/urandom
seed runs 17 head -c 3000 /dev/urandom
seed periodic 17 printf 'a\377a\377a\377a\377'
seed short 8 printf 'ab'
jobs=${FUZZ_JOBS:-$(nproc)}
export TMPDIR=${FUZZ_TMPDIR:-/dev/shm}
"$build_dir/fuzz/block_encoder_fuzzer" "$corpus" "$seeds" \
  -max_total_time="$seconds" -fork="$jobs" -malloc_limit_mb=512 -rss_limit_mb=2048 \
  -max_len=65536 -artifact_prefix="$build_dir/fuzz/artifacts/" -print_final_stats=1
