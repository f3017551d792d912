#!/usr/bin/env bash
# Parallel bzip2 benchmark: the vorpa tool's engine against lbzip2, pbzip2
# and bzip2 on one real file of at least 200 MiB (assembled as bench/codec.sh
# does). One run, several rounds, the contenders of each step interleaved and
# their order rotated, for N = 1, 4 and every core:
#   compress-N     vorpa compress -T N   lbzip2 -9 -n N   pbzip2 -9 -pN   (bzip2 -9)
#   decompress-N   vorpa uncompress -T N lbzip2 -d -n N   pbzip2 -d -pN   (bzip2 -d)
#                  of the file bzip2 -9 made (one stream); vorpa flushes its
#                  target to disk before it succeeds, the others do not: the
#                  row "flush made a no-op" (bench/nofsync.c) shows the difference;
#                  the row "portable" is vorpa with its block decoder's portable
#                  CPU path forced (VORPA_DECODER_PATH=portable)
#   test-N         vorpa test -T N       lbzip2 -t -n N
#                  the decoder alone on the same file, nothing written: its
#                  own peak RSS, which must not grow with the file
# bzip2 runs once per round and step kind; it is every N's reference. Every
# round, vorpa's .bz2 at each N is compared with bzip2's (cmp) and every
# decompressed file with the input. Prints median seconds, peak RSS and the
# median of the per-round ratios. Goals: compression at most 1.0x
# `lbzip2 -9 -n N`'s wall time at every N (0.85x at N = 1 the stretch), -T 1
# compression at most 0.75x bzip2 -9's; decompression at most 1.0x lbzip2's
# at every N (0.7x at N = 1 the stretch), -T 1 decompression at most 0.6x
# bzip2's; the decoder alone (test) on every core at most 150 MiB peak RSS.
# Environment: BENCH_DECOMPRESS_ONLY=1 times decompression alone (bzip2 -9
# still makes the file once a round); BENCH_BUSY=1 keeps every core busy
# with a spinning process of its own during the decompression steps.
#
# Usage: bench/parallel.sh [--rounds N] [--size MIB] [--build-dir DIR] [--work-dir DIR]
#   --rounds N       rounds (default 3)
#   --size MIB       input size in MiB (default 200, at least 200)
#   --build-dir DIR  use the tool already built there (DIR/vorpa) instead of
#                    building a Release tree of its own in build-bench/
#   --work-dir DIR   where the temporary folder is made (default: $TMPDIR or /tmp)
set -euo pipefail

bench_name=parallel.sh
source "$(dirname "$0")/lib.sh"
rounds=3
size_mib=200
build_dir=
work_root=${TMPDIR:-/tmp}

bench_parse_size_options 200 "$@"

bench_tool_from bzip2=bzip2 lbzip2=lbzip2 pbzip2=pbzip2 cc=gcc python3=python3 cmp=diffutils

cores=$(nproc)
counts=(1 4 "$cores")
[ "$cores" -gt 4 ] || counts=(1 "$cores")

# --- scratch space: the input, its .bz2 per contender, one decompressed file --
bench_make_work "$work_root" $((size_mib * 1024 * 8))
input=$work/input.dat
bench_log "assembling $size_mib MiB of real files"
bench_python "$((size_mib * 1024 * 1024))" "$input" <<'EOF'
import sys
from benchlib import assemble_real_input
print(assemble_real_input(int(sys.argv[1]), sys.argv[2]))
EOF
bench_build_shim

# One folder per contender; each holds the input (a hard link) or the .bz2.
# The peers refuse a file with other links unless forced (-f).
fresh() {  # fresh DIR FILE: DIR holds a link to FILE and nothing else
  rm -rf "${work:?}/$1"
  mkdir "$work/$1"
  ln "$2" "$work/$1/"
}

results=$work/results.txt
: >"$results"
same() { cmp -s "$1" "$2" || { bench_log "$3: $1 differs from $2"; exit 1; }; }

compress_run() {  # compress_run WHO N
  local who=$1 n=$2 dir="c-$1-$2"
  fresh "$dir" "$input"
  case $who in
    vorpa) bench_measure "compress-$n" vorpa "$work/$dir" "$vorpa" compress -q -T "$n" input.dat ;;
    lbzip2) bench_measure "compress-$n" lbzip2 "$work/$dir" lbzip2 -9 -k -f -n "$n" input.dat ;;
    pbzip2) bench_measure "compress-$n" pbzip2 "$work/$dir" pbzip2 -9 -k -f -p"$n" input.dat ;;
    bzip2) bench_measure compress bzip2 "$work/$dir" bzip2 -9 -k -f input.dat ;;
  esac
}

decompress_run() {  # decompress_run WHO N
  local who=$1 n=$2 dir="d-$1-$2"
  fresh "$dir" "$work/c-bzip2-1/input.dat.bz2"
  case $who in
    vorpa) bench_measure "decompress-$n" vorpa "$work/$dir" "$vorpa" uncompress -q -T "$n" input.dat.bz2 ;;
    portable)
      bench_measure "decompress-$n" portable "$work/$dir" env VORPA_DECODER_PATH=portable \
        "$vorpa" uncompress -q -T "$n" input.dat.bz2 ;;
    noflush)
      bench_measure "decompress-$n" vorpa-noflush "$work/$dir" env LD_PRELOAD="$work/nofsync.so" \
        "$vorpa" uncompress -q -T "$n" input.dat.bz2 ;;
    lbzip2) bench_measure "decompress-$n" lbzip2 "$work/$dir" lbzip2 -d -k -f -n "$n" input.dat.bz2 ;;
    pbzip2) bench_measure "decompress-$n" pbzip2 "$work/$dir" pbzip2 -d -k -f -p"$n" input.dat.bz2 ;;
    bzip2) bench_measure decompress bzip2 "$work/$dir" bzip2 -d -k -f input.dat.bz2 ;;
  esac
  same "$work/$dir/input.dat" "$input" "decompress-$n/$who"
  rm -rf "${work:?}/$dir"
}

test_run() {  # test_run WHO N
  local who=$1 n=$2 packed=$work/c-bzip2-1/input.dat.bz2
  case $who in
    vorpa) bench_measure "test-$n" vorpa "$work" "$vorpa" test -q -T "$n" "$packed" ;;
    lbzip2) bench_measure "test-$n" lbzip2 "$work" lbzip2 -t -n "$n" "$packed" ;;
  esac
}

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
for ((round = 0; round < rounds; round++)); do
  bench_log "round $((round + 1)) of $rounds"
  steps=("compress_run bzip2 1")
  for n in "${counts[@]}"; do
    [ -z "${BENCH_DECOMPRESS_ONLY:-}" ] || break
    for who in vorpa lbzip2 pbzip2; do steps+=("compress_run $who $n"); done
  done
  # shellcheck disable=SC2086 # each step is a function and its words
  for ((i = 0; i < ${#steps[@]}; i++)); do ${steps[(round + i) % ${#steps[@]}]}; done
  for n in "${counts[@]}"; do
    [ -z "${BENCH_DECOMPRESS_ONLY:-}" ] || break
    same "$work/c-vorpa-$n/input.dat.bz2" "$work/c-bzip2-1/input.dat.bz2" "compress -T $n"
    rm -rf "${work:?}/c-vorpa-$n" "${work:?}/c-lbzip2-$n" "${work:?}/c-pbzip2-$n"
  done
  steps=("decompress_run bzip2 1" "decompress_run noflush $cores")
  for n in "${counts[@]}"; do
    for who in vorpa portable lbzip2 pbzip2; do steps+=("decompress_run $who $n"); done
    for who in vorpa lbzip2; do steps+=("test_run $who $n"); done
  done
  spinners=()
  if [ -n "${BENCH_BUSY:-}" ]; then
    for ((i = 0; i < cores; i++)); do
      sh -c 'while :; do :; done' &
      spinners+=($!)
    done
  fi
  # shellcheck disable=SC2086
  for ((i = 0; i < ${#steps[@]}; i++)); do ${steps[(round + i) % ${#steps[@]}]}; done
  for pid in "${spinners[@]}"; do kill "$pid"; done
  wait
done

# --- report ------------------------------------------------------------------
echo
echo "vorpa parallel bzip2 benchmark: $rounds rounds; $(bzip2 --version 2>&1 | head -1 | sed 's/,.*Version/ /; s/,.*//');" \
  "$(lbzip2 --version 2>&1 | head -1); $(pbzip2 --version 2>&1 | head -1 | sed 's/ - by.*//')"
bench_describe_machine "$load_before"
BENCH_DECOMPRESS_ONLY=${BENCH_DECOMPRESS_ONLY:-} BENCH_BUSY=${BENCH_BUSY:-} \
  bench_python "$results" "$input" "$work/c-bzip2-1/input.dat.bz2" "$cores" "${counts[@]}" <<'EOF'
import os, sys
from benchlib import load_runs, median, median_ratio

results, input_path, packed_path, cores = sys.argv[1:5]
counts = sys.argv[5:]
runs = load_runs(results)
size, packed = os.path.getsize(input_path), os.path.getsize(packed_path)
decompress_only = bool(os.environ.get('BENCH_DECOMPRESS_ONLY'))
print(f"input {size / 2**20:.1f} MiB, .bz2 {packed / 2**20:.1f} MiB "
      + ("(decompression only)" if decompress_only else
         "(vorpa's identical to bzip2 -9's at every N in every round)"))
if os.environ.get('BENCH_BUSY'):
    print(f"every core busy with a spinning process during decompression")


def cell(step, who):
    return f"{median(runs, step, who, 'wall'):7.2f} s {median(runs, step, who, 'rss_kib') / 1024:6.1f} MiB"


ratios = {}
for kind in ('decompress',) if decompress_only else ('compress', 'decompress'):
    print()
    print(f"{kind:14} {'vorpa':>18} {'lbzip2':>18} {'pbzip2':>18}   "
          f"{'/lbzip2':>8} {'/pbzip2':>8} {'/bzip2':>8}   {'CPU/lbzip2':>10}")
    for n in counts:
        step = f"{kind}-{n}"
        r = {who: median_ratio(runs, step, 'vorpa', who, 'wall') for who in ('lbzip2', 'pbzip2')}
        r['bzip2'] = median_ratio(runs, step, 'vorpa', 'bzip2', 'wall', their_step=kind)
        ratios[(kind, n)] = r
        cpu = median_ratio(runs, step, 'vorpa', 'lbzip2', 'cpu')
        print(f"  N = {n:<9} {cell(step, 'vorpa')} {cell(step, 'lbzip2')} {cell(step, 'pbzip2')}   "
              f"{r['lbzip2']:8.3f} {r['pbzip2']:8.3f} {r['bzip2']:8.3f}   {cpu:10.3f}")
        if kind == 'decompress':
            portable = {'lbzip2': median_ratio(runs, step, 'portable', 'lbzip2', 'wall')}
            portable['bzip2'] = median_ratio(runs, step, 'portable', 'bzip2', 'wall', their_step=kind)
            ratios[('portable', n)] = portable
            print(f"  N = {n:<9} {cell(step, 'portable')}   (vorpa, portable CPU path: "
                  f"{portable['lbzip2']:.3f} x lbzip2, {portable['bzip2']:.3f} x bzip2, CPU "
                  f"{median_ratio(runs, step, 'portable', 'lbzip2', 'cpu'):.3f} x lbzip2)")
        if kind == 'decompress' and n == cores:
            noflush = median_ratio(runs, step, 'vorpa-noflush', 'lbzip2', 'wall')
            ratios[('noflush', n)] = noflush
            print(f"  N = {n:<9} {cell(step, 'vorpa-noflush')}   (vorpa, its one flush made a no-op: "
                  f"{noflush:.3f} x lbzip2)")
    print(f"  bzip2 {'-9' if kind == 'compress' else '-d'}: {cell(kind, 'bzip2')}")
print()
print(f"{'test':14} {'vorpa':>18} {'lbzip2':>18}   {'/lbzip2':>8} {'RSS/lbzip2':>10}")
for n in counts:
    step = f"test-{n}"
    print(f"  N = {n:<9} {cell(step, 'vorpa')} {cell(step, 'lbzip2')}   "
          f"{median_ratio(runs, step, 'vorpa', 'lbzip2', 'wall'):8.3f} "
          f"{median_ratio(runs, step, 'vorpa', 'lbzip2', 'rss_kib'):10.3f}")
print("(medians of the rounds; a ratio is the median of the per-round ratios; seconds are")
print(" wall time, CPU is user + system; MiB is the peak resident set)")
print()


def verdict(value, goal):
    return f"{value:.3f} <= {goal}: {'met' if value <= goal else 'MISSED'}"


if not decompress_only:
    for n in counts:
        goal = f"compression at N = {n} vs lbzip2"
        print(f"goal: {goal:39}{verdict(ratios[('compress', n)]['lbzip2'], 1.0)}")
    print(f"stretch: compression at N = 1 vs lbzip2  {verdict(ratios[('compress', '1')]['lbzip2'], 0.85)}")
    print(f"goal: -T 1 compression vs bzip2          {verdict(ratios[('compress', '1')]['bzip2'], 0.75)}")
for n in counts:
    for who, label in (('decompress', 'vorpa'), ('portable', 'portable')):
        print(f"goal: decompression N = {n:<4} vs lbzip2 ({label:8}) {verdict(ratios[(who, n)]['lbzip2'], 1.0)}")
print(f"stretch: decompression N = 1 vs lbzip2     {verdict(ratios[('decompress', '1')]['lbzip2'], 0.7)}")
print(f"goal: decompression on all cores, flush made a no-op, vs lbzip2 {ratios[('noflush', cores)]:.3f}")
for who, label in (('decompress', 'vorpa'), ('portable', 'portable')):
    print(f"goal: -T 1 decompression vs bzip2 ({label:8})  {verdict(ratios[(who, '1')]['bzip2'], 0.6)}")
test_rss = median(runs, f"test-{cores}", 'vorpa', 'rss_kib') / 1024
print(f"goal: test on all cores, peak RSS in MiB      {verdict(test_rss, 150)}")
EOF
