#!/usr/bin/env bash
# Codec benchmark: the vorpa tool against the bzip2 tool on one real file of
# at least 100 MiB, assembled from files already on this machine (headers and
# shared data mixed with libraries and programs, in a fixed order). One run,
# several rounds, the contenders interleaved and their order rotated:
#   compress            vorpa compress -q     vs  bzip2 -9 -k
#   decompress          vorpa uncompress -q   vs  bzip2 -d -k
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

repo=$(cd "$(dirname "$0")/.." && pwd)
rounds=5
size_mib=128
build_dir=
work_root=${TMPDIR:-/tmp}

usage() { sed -n '/^# Usage:/,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2; exit 64; }
while [ $# -gt 0 ]; do
  case $1 in
    --rounds) rounds=${2:?}; shift 2 ;;
    --size) size_mib=${2:?}; shift 2 ;;
    --build-dir) build_dir=${2:?}; shift 2 ;;
    --work-dir) work_root=${2:?}; shift 2 ;;
    -h|--help) usage ;;
    *) echo "codec.sh: unknown argument $1" >&2; usage ;;
  esac
done
[[ $rounds =~ ^[1-9][0-9]*$ ]] || { echo "codec.sh: --rounds needs a positive number" >&2; exit 64; }
[[ $size_mib =~ ^[0-9]+$ ]] && [ "$size_mib" -ge 100 ] ||
  { echo "codec.sh: --size needs at least 100 (MiB)" >&2; exit 64; }

log() { echo "codec.sh: $*" >&2; }

# --- tools -------------------------------------------------------------------
ensure_tools() {
  local -A wanted=([bzip2]=bzip2 [cc]=gcc [python3]=python3 [cmp]=diffutils)
  [ -n "$build_dir" ] || wanted+=([cmake]=cmake [ninja]=ninja-build [c++]=g++)
  local missing=()
  [ -x /usr/bin/time ] || missing+=(time)
  for tool in "${!wanted[@]}"; do
    command -v "$tool" >/dev/null || missing+=("${wanted[$tool]}")
  done
  [ -n "$build_dir" ] || dpkg-query -W -f='${Status}' libbz2-dev 2>/dev/null |
    grep -q 'install ok installed' || missing+=(libbz2-dev)
  [ ${#missing[@]} -eq 0 ] && return
  if [ "$(id -u)" -ne 0 ]; then
    log "missing: ${missing[*]} (install them, or run as root)"
    exit 1
  fi
  log "installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}
ensure_tools

# --- the tool ----------------------------------------------------------------
if [ -z "$build_dir" ]; then
  build_dir=$repo/build-bench
  log "building a Release tool in $build_dir"
  mkdir -p "$build_dir"
  cmake -S "$repo" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DVORPA_BUILD_TESTS=OFF >"$build_dir/bench-build.log" 2>&1 &&
    cmake --build "$build_dir" --target vorpa_tool >>"$build_dir/bench-build.log" 2>&1 ||
    { tail -30 "$build_dir/bench-build.log" >&2; exit 1; }
fi
vorpa=$(cd "$build_dir" && pwd)/vorpa
[ -x "$vorpa" ] || { log "no tool at $vorpa"; exit 1; }

# --- scratch space -----------------------------------------------------------
# At most: two copies of the input, three .bz2 files, one decompressed output.
need_kib=$((size_mib * 1024 * 5))
free_kib=$(df -Pk "$work_root" | awk 'NR == 2 {print $4}')
if [ "$free_kib" -lt "$need_kib" ]; then
  log "$work_root has $((free_kib / 1024)) MiB free, the run needs $((need_kib / 1024)) MiB"
  exit 1
fi
work=$(mktemp -d "$work_root/vorpa-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT TERM
mkdir "$work"/{c-ours,c-bzip2,d-ours,d-noflush,d-bzip2}
input=$work/c-bzip2/input.dat   # bzip2 -k only reads it: it is the reference too

# --- the input ---------------------------------------------------------------
log "assembling $size_mib MiB of real files"
python3 - "$((size_mib * 1024 * 1024))" "$input" <<'EOF'
"""Half text, half binaries by bytes, files alternating, each root walked in
sorted order. Already compressed formats are left out."""
import os, sys

target, out_path = int(sys.argv[1]), sys.argv[2]
skip = ('.gz', '.bz2', '.xz', '.zst', '.lz4', '.lzma', '.zip', '.jar', '.deb',
        '.png', '.jpg', '.jpeg', '.gif', '.ico', '.ttf', '.otf', '.woff', '.woff2')

def files(roots):
    for root in roots:
        for folder, subfolders, names in os.walk(root):
            subfolders.sort()
            for name in sorted(names):
                path = os.path.join(folder, name)
                if name.endswith(skip) or os.path.islink(path):
                    continue
                try:
                    with open(path, 'rb') as f:
                        data = f.read(8 << 20)
                except OSError:
                    continue
                if data:
                    yield data

sources = {'text': files(['/usr/include', '/usr/share']),
           'binary': files(['/usr/lib', '/usr/bin', '/usr/sbin'])}
written = {kind: 0 for kind in sources}
counts = {kind: 0 for kind in sources}
total = 0
with open(out_path, 'wb') as out:
    while total < target and sources:
        kind = min(sources, key=lambda k: written[k])
        data = next(sources[kind], None)
        if data is None:
            del sources[kind]
            continue
        data = data[:target - total]
        out.write(data)
        written[kind] += len(data)
        counts[kind] += 1
        total += len(data)
if total < target:
    sys.exit(f'only {total} bytes of files found')
print(f"input: {total} bytes; text {written['text']} bytes from {counts['text']} files, "
      f"binaries {written['binary']} bytes from {counts['binary']} files")
EOF
cp "$input" "$work/c-ours/input.dat"

cc -O2 -shared -fPIC -o "$work/nofsync.so" "$repo/bench/nofsync.c"

# --- measuring ---------------------------------------------------------------
results=$work/results.txt
: >"$results"

# measure STEP WHO DIR COMMAND...: one timed run inside DIR.
measure() {
  local step=$1 who=$2 dir=$3
  shift 3
  (cd "$dir" && /usr/bin/time -f '%e %M' -o "$work/time.out" "$@") ||
    { log "$step/$who failed: $*"; exit 1; }
  echo "$round $step $who $(cat "$work/time.out")" >>"$results"
}

same() { cmp -s "$1" "$2" || { log "$3: $1 differs from $2"; exit 1; }; }

compress_ours() { measure compress ours "$work/c-ours" "$vorpa" compress -q input.dat; }
compress_bzip2() { measure compress bzip2 "$work/c-bzip2" bzip2 -9 -k input.dat; }
decompress_ours() { measure decompress ours "$work/d-ours" "$vorpa" uncompress -q input.dat.bz2; }
decompress_noflush() {
  measure decompress-noflush ours "$work/d-noflush" env LD_PRELOAD="$work/nofsync.so" \
    NOFSYNC_COUNT_FILE="$work/flushes" "$vorpa" uncompress -q input.dat.bz2
}
decompress_bzip2() {
  measure decompress bzip2 "$work/d-bzip2" bzip2 -d -k input.dat.bz2
  # the same bzip2 timing serves both decompression rows
  echo "$round decompress-noflush bzip2 $(cat "$work/time.out")" >>"$results"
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

run_rotated() {  # run_rotated FUNCTION...: in an order that turns with the round
  local list=("$@") n=$# i
  for ((i = 0; i < n; i++)); do "${list[(round + i) % n]}"; done
}

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
for ((round = 0; round < rounds; round++)); do
  log "round $((round + 1)) of $rounds"
  rm -f "$work"/c-*/input.dat.bz2
  run_rotated compress_ours compress_bzip2
  same "$work/c-ours/input.dat.bz2" "$work/c-bzip2/input.dat.bz2" "compress"
  if [ "$round" -eq 0 ]; then
    for dir in d-ours d-noflush d-bzip2; do cp "$work/c-bzip2/input.dat.bz2" "$work/$dir/"; done
  fi
  for dir in d-ours d-noflush d-bzip2; do rm -f "$work/$dir/input.dat"; done
  run_rotated checked_decompress_ours checked_decompress_noflush checked_decompress_bzip2
done

flushes=$(cat "$work/flushes" 2>/dev/null || echo 0)
real_flushes=
if command -v strace >/dev/null; then
  (cd "$work/d-ours" && strace -f -c -e trace=fsync,fdatasync -o "$work/strace.txt" \
    "$vorpa" uncompress -q input.dat.bz2)
  real_flushes=$(awk '$NF == "fsync" || $NF == "fdatasync" {n += $4} END {print n + 0}' "$work/strace.txt")
fi

# --- report ------------------------------------------------------------------
echo
echo "vorpa codec benchmark: $rounds rounds, $(bzip2 --version 2>&1 | head -1 | sed 's/,.*Version/ /; s/,.*//')"
echo "work folder on $(df -PT "$work" | awk 'NR == 2 {print $2 " (" $1 ")"}'), $(nproc) cores"
echo "load average before: $load_before, after: $(cut -d' ' -f1-3 /proc/loadavg)"
python3 - "$results" "$input" "$work/c-bzip2/input.dat.bz2" "$flushes" "$real_flushes" <<'EOF'
import os, statistics, sys

results, input_path, packed_path, flushes, real_flushes = sys.argv[1:6]
runs = {}
for line in open(results):
    _, step, who, seconds, rss_kib = line.split()
    runs.setdefault((step, who), []).append((float(seconds), int(rss_kib)))

def median(step, who, column):
    return statistics.median(run[column] for run in runs[(step, who)])

def median_ratio(step, column):
    """Median of the per-round ratios: the two runs of a round are neighbours
    in time, so a slow spell of the machine weighs on both."""
    pairs = zip(runs[(step, 'ours')], runs[(step, 'bzip2')])
    return statistics.median(o[column] / b[column] for o, b in pairs)

size, packed = os.path.getsize(input_path), os.path.getsize(packed_path)
print(f"input {size / 2**20:.1f} MiB, .bz2 {packed / 2**20:.1f} MiB "
      f"(identical from both tools in every round)")
rows = [('compress', 'compress  (-9)'),
        ('decompress', 'decompress, flush after every call'),
        ('decompress-noflush', 'decompress, flush made a no-op')]
print()
print(f"{'':36} {'ours s':>8} {'bzip2 s':>8} {'ratio':>6}   "
      f"{'ours RSS':>9} {'bzip2 RSS':>9} {'ratio':>6}")
ratios = {}
for step, title in rows:
    ours, theirs = median(step, 'ours', 0), median(step, 'bzip2', 0)
    ours_rss, theirs_rss = median(step, 'ours', 1), median(step, 'bzip2', 1)
    ratios[step] = median_ratio(step, 0)
    print(f"{title:36} {ours:8.2f} {theirs:8.2f} {ratios[step]:6.3f}   "
          f"{ours_rss / 1024:6.1f}MiB {theirs_rss / 1024:6.1f}MiB {median_ratio(step, 1):6.2f}")
print("(medians of the rounds; a ratio is the median of the per-round ratios;")
print(" RSS is the peak resident set of the process)")
print()
print("per round, seconds ours/bzip2:")
for step, title in rows:
    pairs = zip(runs[(step, 'ours')], runs[(step, 'bzip2')])
    print(f"  {step:19} " + "  ".join(f"{o[0]:.2f}/{b[0]:.2f}" for o, b in pairs))
print()
line = f"flushes per decompression: {flushes} (counted by the shim)"
if real_flushes:
    line += f", {real_flushes} fsync/fdatasync calls (strace, with the flush)"
print(line)
verdict = 'met' if ratios['compress'] <= 1.03 else 'MISSED'
print(f"goal: compression ratio {ratios['compress']:.3f} <= 1.03: {verdict}")
EOF
