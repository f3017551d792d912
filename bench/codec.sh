#!/usr/bin/env bash
# Codec benchmark: the vorpa tool against the bzip2 tool on one real file of
# at least 100 MiB, assembled from files already on this machine (headers and
# shared data mixed with libraries and programs, in a fixed order). One run,
# several rounds, the contenders interleaved and their order rotated:
#   compress            vorpa compress -q -T 1  vs  bzip2 -9 -k
#   decompress          vorpa uncompress -q -T 1  vs  bzip2 -d -k
#                       (ours flushes the target to disk after every library call)
#   decompress, no-op   the same, with fsync/fdatasync turned into no-ops by the
#                       LD_PRELOAD shim bench/nofsync.c (the library unchanged)
# Prints median seconds, the ratio ours/bzip2 and the peak RSS of each, and
# how many flushes one decompression makes. Every output is checked: our .bz2
# must equal bzip2's byte for byte, every decompressed file the input.
# Goal: compression ratio at most 1.03 (the same library, so anything above
# is our overhead).
#
# Usage: bench/codec.sh [--rounds N] [--size MIB] [--build-dir DIR] [--work-dir DIR]
#   --rounds N       rounds (default 5)
#   --size MIB       input size in MiB (default 128, at least 100)
#   --build-dir DIR  use the tool already built there (DIR/vorpa) instead of
#                    building a Release tree of its own in build-bench/
#   --work-dir DIR   where the temporary folder is made (default: $TMPDIR or /tmp);
#                    its file system decides what a flush to disk costs
set -euo pipefail

bench_name=codec.sh
source "$(dirname "$0")/lib.sh"
rounds=5
size_mib=128
build_dir=
work_root=${TMPDIR:-/tmp}

bench_parse_size_options 100 "$@"

bench_tool_from bzip2=bzip2 cc=gcc python3=python3 cmp=diffutils

# --- scratch space -----------------------------------------------------------
# At most: two copies of the input, three .bz2 files, one decompressed output.
bench_make_work "$work_root" $((size_mib * 1024 * 5))
mkdir "$work"/{c-ours,c-bzip2,d-ours,d-noflush,d-bzip2}
input=$work/c-bzip2/input.dat   # bzip2 -k only reads it: it is the reference too

# --- the input ---------------------------------------------------------------
bench_log "assembling $size_mib MiB of real files"
bench_python "$((size_mib * 1024 * 1024))" "$input" <<'EOF'
import sys
from benchlib import assemble_real_input
print(assemble_real_input(int(sys.argv[1]), sys.argv[2]))
EOF
cp "$input" "$work/c-ours/input.dat"

bench_build_shim

# --- measuring ---------------------------------------------------------------
results=$work/results.txt
: >"$results"

same() { cmp -s "$1" "$2" || { bench_log "$3: $1 differs from $2"; exit 1; }; }

compress_ours() { bench_measure compress ours "$work/c-ours" "$vorpa" compress -q -T 1 input.dat; }
compress_bzip2() { bench_measure compress bzip2 "$work/c-bzip2" bzip2 -9 -k input.dat; }
decompress_ours() { bench_measure decompress ours "$work/d-ours" "$vorpa" uncompress -q -T 1 input.dat.bz2; }
decompress_noflush() {
  bench_measure decompress-noflush ours "$work/d-noflush" env LD_PRELOAD="$work/nofsync.so" \
    NOFSYNC_COUNT_FILE="$work/flushes" "$vorpa" uncompress -q -T 1 input.dat.bz2
}
decompress_bzip2() {
  bench_measure decompress bzip2 "$work/d-bzip2" bzip2 -d -k input.dat.bz2
  bench_record decompress-noflush bzip2  # the same bzip2 run serves both rows
}

# Each decompressed file is checked and removed at once: only one lies on disk.
checked() {  # checked DIR FUNCTION
  "$2"
  same "$work/$1/input.dat" "$input" "$2"
  rm "$work/$1/input.dat"
}
checked_decompress_ours() { checked d-ours decompress_ours; }
checked_decompress_noflush() { checked d-noflush decompress_noflush; }
checked_decompress_bzip2() { checked d-bzip2 decompress_bzip2; }

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
for ((round = 0; round < rounds; round++)); do
  bench_log "round $((round + 1)) of $rounds"
  rm -f "$work"/c-*/input.dat.bz2
  bench_run_rotated compress_ours compress_bzip2
  same "$work/c-ours/input.dat.bz2" "$work/c-bzip2/input.dat.bz2" "compress"
  if [ "$round" -eq 0 ]; then
    for dir in d-ours d-noflush d-bzip2; do cp "$work/c-bzip2/input.dat.bz2" "$work/$dir/"; done
  fi
  for dir in d-ours d-noflush d-bzip2; do rm -f "$work/$dir/input.dat"; done
  bench_run_rotated checked_decompress_ours checked_decompress_noflush checked_decompress_bzip2
done

flushes=$(cat "$work/flushes" 2>/dev/null || echo 0)
real_flushes=
if command -v strace >/dev/null; then
  (cd "$work/d-ours" && strace -f -c -e trace=fsync,fdatasync -o "$work/strace.txt" \
    "$vorpa" uncompress -q -T 1 input.dat.bz2)
  real_flushes=$(awk '$NF == "fsync" || $NF == "fdatasync" {n += $4} END {print n + 0}' "$work/strace.txt")
fi

# --- report ------------------------------------------------------------------
echo
echo "vorpa codec benchmark: $rounds rounds, $(bzip2 --version 2>&1 | head -1 | sed 's/,.*Version/ /; s/,.*//')"
bench_describe_machine "$load_before"
bench_python "$results" "$input" "$work/c-bzip2/input.dat.bz2" "$flushes" "$real_flushes" <<'EOF'
import os, sys
from benchlib import load_runs, median, median_ratio

results, input_path, packed_path, flushes, real_flushes = sys.argv[1:6]
runs = load_runs(results)

size, packed = os.path.getsize(input_path), os.path.getsize(packed_path)
print(f"input {size / 2**20:.1f} MiB, .bz2 {packed / 2**20:.1f} MiB "
      f"(identical from both tools in every round)")
rows = [('compress', 'compress  (-9)'),
        ('decompress', 'decompress, flush after every call'),
        ('decompress-noflush', 'decompress, flush made a no-op')]
print()
print(f"{'':36} {'ours s':>8} {'bzip2 s':>8} {'ratio':>6}   {'CPU ratio':>9}   "
      f"{'ours RSS':>9} {'bzip2 RSS':>9} {'ratio':>6}")
ratios = {}
for step, title in rows:
    ours, theirs = median(runs, step, 'ours', 'wall'), median(runs, step, 'bzip2', 'wall')
    ours_rss = median(runs, step, 'ours', 'rss_kib')
    theirs_rss = median(runs, step, 'bzip2', 'rss_kib')
    ratios[step] = median_ratio(runs, step, 'ours', 'bzip2', 'wall')
    print(f"{title:36} {ours:8.2f} {theirs:8.2f} {ratios[step]:6.3f}   "
          f"{median_ratio(runs, step, 'ours', 'bzip2', 'cpu'):9.3f}   "
          f"{ours_rss / 1024:6.1f}MiB {theirs_rss / 1024:6.1f}MiB "
          f"{median_ratio(runs, step, 'ours', 'bzip2', 'rss_kib'):6.2f}")
print("(medians of the rounds; a ratio is the median of the per-round ratios;")
print(" seconds are wall time, CPU is user + system; RSS is the peak resident set)")
print()
print("per round, seconds ours/bzip2:")
for step, title in rows:
    pairs = zip(runs[(step, 'ours')], runs[(step, 'bzip2')])
    print(f"  {step:19} " + "  ".join(f"{o.wall:.2f}/{b.wall:.2f}" for o, b in pairs))
print()
line = f"flushes per decompression: {flushes} (counted by the shim)"
if real_flushes:
    line += f", {real_flushes} fsync/fdatasync calls (strace, with the flush)"
print(line)
verdict = 'met' if ratios['compress'] <= 1.03 else 'MISSED'
print(f"goal: compression ratio {ratios['compress']:.3f} <= 1.03: {verdict}")
EOF
