#!/usr/bin/env bash
# Builds the parallel bzip2 decoder's fuzzer with clang and runs it for
# SECONDS (default 600) on FUZZ_JOBS cores (default all). The seeds are
# small files made by bzip2, lbzip2 and pbzip2 at several block sizes, and
# concatenations of them; what the fuzzer learns is kept in the build folder.
# Usage: fuzz/run-parallel-decoder.sh [SECONDS]
set -euo pipefail
source "$(dirname "$0")/common.sh"
fuzz_build parallel_decoder_fuzzer
seeds=$build_dir/fuzz/parallel-decoder-seeds
corpus=$build_dir/fuzz/parallel-decoder-corpus
mkdir -p "$seeds" "$corpus" "$build_dir/fuzz/artifacts"
# Each seed starts with the fuzzer's control byte (0: one thread, no hooks).
seed() {  # seed NAME COMMAND...: the control byte, then what COMMAND writes
  { printf '\0'; "${@:2}"; } >"$seeds/$1"
}
text=$(mktemp)
trap 'rm -f "$text"' EXIT
head -c 3000 /usr/share/common-licenses/GPL-3 >"$text"
printf 'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaabbbbbbbbbbbbbbbbbb' >>"$text"
seed empty bzip2 -9 -c /dev/null
seed text bzip2 -9 -c "$text"
seed text-1 bzip2 -1 -c "$text"
seed lbzip2 lbzip2 -9 -c "$text"
seed pbzip2 pbzip2 -9 -c "$text"
seed two sh -c "bzip2 -c '$text'; bzip2 -c /dev/null; bzip2 -2 -c '$text'"
# The same with the portable CPU path (control bit 64).
for name in text two; do { printf '\100'; tail -c +2 "$seeds/$name"; } >"$seeds/$name-portable"; done
# One block alone (control bit 128): the phase byte, the level byte, then
# the block's bits from its magic to where the end magic begins.
block_seed() {  # block_seed NAME CONTROL FILE.bz2
  python3 - "$2" "$3" >"$seeds/$1" <<'PY'
import sys
control, data = int(sys.argv[1]), open(sys.argv[2], 'rb').read()
bits = int.from_bytes(data, 'big')
total = len(data) * 8
end = next(p for p in range(32, total - 47) if (bits >> (total - p - 48)) & (2**48 - 1) == 0x177245385090)
cut = (end + 7) // 8
sys.stdout.buffer.write(bytes([control, (cut * 8 - end) << 3, data[3] - ord('0') - 1]) + data[4:cut])
PY
}
one_block=$(mktemp)
trap 'rm -f "$text" "$one_block"' EXIT
bzip2 -9 -c "$text" >"$one_block"
block_seed block 128 "$one_block"
block_seed block-portable 192 "$one_block"
jobs=${FUZZ_JOBS:-$(nproc)}
export TMPDIR=${FUZZ_TMPDIR:-/dev/shm}
# A limit of 256 MiB per input: a decoder that held a stream's whole output
# (a block of zeros is about 46 MB) or a window without bound would exceed it.
"$build_dir/fuzz/parallel_decoder_fuzzer" "$corpus" "$seeds" \
  -max_total_time="$seconds" -fork="$jobs" -malloc_limit_mb=256 -rss_limit_mb=2048 \
  -max_len=65536 -artifact_prefix="$build_dir/fuzz/artifacts/" -print_final_stats=1
