#!/usr/bin/env bash
# Backup benchmark: our package backup and restore against tar with bzip2, on
# one real tree of at least 20,000 files and 200 MiB copied from /usr (text
# from /usr/include and /usr/share, binaries from /usr/lib, /usr/bin and
# /usr/sbin, alternating by bytes, each root walked in sorted order; links,
# compressed formats and files of 8 MiB or more left out). One run, several
# rounds, the contenders interleaved and their order rotated:
#   backup    CompressTarBZip(tree, target, recurse)  vs  tar -cjf
#   restore   UncompressTarBZip(archive, folder)      vs  tar -xjf, and vs
#             tar -xjf followed by sync (the sync timed too). Ours also runs
#             with the flush of every restored file made a no-op, and with
#             every flush made a no-op (also those after each decompression
#             call into the temporary package), by the LD_PRELOAD shim
#             bench/nofsync.c, the library unchanged.
# Our side is bench/backup_driver.c, a host program of libvorpa.so, run
# without a display (no progress window) and with TMPDIR in the work folder,
# so the temporary package lies on the same file system as the trees.
# Every round checks that each restored tree equals the source (diff -r).
# Before every timed run a sync (untimed) writes out what earlier runs left.
# Prints median wall and CPU (user + system) seconds, median ratios and the
# peak RSS of each side. Goals: backup at most 1.10 x tar -cjf; restore,
# without its flushes, at most 1.10 x tar -xjf.
#
# Usage: bench/backup.sh [--rounds N] [--files N] [--size MIB] [--build-dir DIR] [--work-dir DIR]
#   --rounds N       rounds (default 3)
#   --files N        at least this many files in the tree (default 20000)
#   --size MIB       and at least this many MiB (default 200); the tree takes
#                    files until both are reached
#   --build-dir DIR  use the driver already built there (DIR/bench/backup_driver)
#                    instead of building a Release tree of its own in build-bench/
#   --work-dir DIR   where the work folder is made (default: $TMPDIR or /tmp);
#                    its file system decides what a flush to disk costs
set -euo pipefail

bench_name=backup.sh
source "$(dirname "$0")/lib.sh"
rounds=3
min_files=20000
size_mib=200
build_dir=
work_root=${TMPDIR:-/tmp}

while [ $# -gt 0 ]; do
  case $1 in
    --rounds) rounds=${2:?}; shift 2 ;;
    --files) min_files=${2:?}; shift 2 ;;
    --size) size_mib=${2:?}; shift 2 ;;
    --build-dir) build_dir=${2:?}; shift 2 ;;
    --work-dir) work_root=${2:?}; shift 2 ;;
    -h|--help) bench_usage ;;
    *) bench_log "unknown argument $1"; bench_usage ;;
  esac
done
for number in "$rounds" "$min_files" "$size_mib"; do
  [[ $number =~ ^[1-9][0-9]*$ ]] || { bench_log "$number: a positive number is needed"; bench_usage; }
done

tools=(bzip2=bzip2 tar=tar cc=gcc python3=python3 diff=diffutils)
[ -n "$build_dir" ] || tools+=("${bench_build_tools[@]}")
bench_ensure_tools "${tools[@]}"

# --- our side ----------------------------------------------------------------
if [ -z "$build_dir" ]; then
  build_dir=$repo/build-bench
  bench_build_release "$build_dir" backup_driver
fi
driver=$(cd "$build_dir" && pwd)/bench/backup_driver
[ -x "$driver" ] || { bench_log "no driver at $driver"; exit 1; }

# --- work folder -------------------------------------------------------------
# The tree, our .pak while a backup runs, both archives, one restored tree
# and our temporary package at a time: about four times the tree, which can
# overshoot the size asked for.
bench_make_work "$work_root" $((size_mib * 1024 * 6))
work=$(realpath "$work")  # the shim compares resolved paths
mkdir "$work"/{b-ours,b-tar,tmp}
tree=$work/tree

bench_log "copying a tree of at least $min_files files and $size_mib MiB from /usr"
tree_summary=$(bench_python "$min_files" "$((size_mib * 1024 * 1024))" "$tree" <<'EOF'
import os, shutil, sys
from benchlib import interleave_by_bytes, real_files

min_files, min_bytes, tree = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
too_big = 8 << 20

def candidates(roots):
    for path in real_files(roots):
        # A package holds UTF-8 names without backslashes (os.walk hands
        # undecodable bytes over as surrogates, which do not encode).
        try:
            path.encode('utf-8')
        except UnicodeEncodeError:
            continue
        if '\\' in path or not os.access(path, os.R_OK):
            continue
        try:
            size = os.stat(path).st_size
        except OSError:
            continue
        if size < too_big:
            yield path, size

sources = {'text': candidates(['/usr/include', '/usr/share']),
           'binary': candidates(['/usr/lib', '/usr/bin', '/usr/sbin'])}
counts = {kind: 0 for kind in sources}
sizes = {kind: 0 for kind in sources}
for kind, (path, size) in interleave_by_bytes(sources, lambda item: item[1]):
    copy = tree + path
    os.makedirs(os.path.dirname(copy), exist_ok=True)
    try:
        shutil.copyfile(path, copy)
    except OSError:
        continue
    counts[kind] += 1
    sizes[kind] += os.path.getsize(copy)
    if sum(counts.values()) >= min_files and sum(sizes.values()) >= min_bytes:
        break
else:
    sys.exit(f'only {sum(counts.values())} files, {sum(sizes.values())} bytes found')
folders = sum(1 for _ in os.walk(tree))
depth = max(folder.count(os.sep) for folder, _, _ in os.walk(tree)) - tree.count(os.sep)
total = sum(sizes.values())
print(f"tree: {sum(counts.values())} files, {total} bytes ({total / 2**20:.1f} MiB), "
      f"{folders} folders, {depth} levels deep; text {counts['text']} files "
      f"{sizes['text'] / 2**20:.1f} MiB, binaries {counts['binary']} files "
      f"{sizes['binary'] / 2**20:.1f} MiB")
EOF
)
bench_log "$tree_summary"
tree_files=$(find "$tree" -type f | wc -l)
tree_bytes=$(du -sb --apparent-size "$tree" | cut -f1)

bench_build_shim

# --- measuring ---------------------------------------------------------------
results=$work/results.txt
: >"$results"

# Ours runs headless and keeps its temporary package in the work folder.
ours=(env -u DISPLAY TMPDIR="$work/tmp" "$driver")

# timed STEP WHO DIR COMMAND...: bench_measure after an untimed sync.
timed() { sync; bench_measure "$@"; }

backup_ours() { timed backup ours "$work/b-ours" "${ours[@]}" backup "$tree" "$work/b-ours/tree"; }
backup_tar() { timed backup tar "$work/b-tar" tar -cjf tree.tar.bz2 -C "$tree" .; }

# restore WHO COMMAND...: into a fresh folder, then a timed sync, a check
# against the source, and away with it.
restore() {
  local who=$1 target=$work/r-$1
  shift
  rm -rf "$target"
  mkdir "$target"
  timed restore "$who" "$target" "$@"
  bench_measure sync "$who" "$work" sync
  diff -r "$tree" "$target" >"$work/diff.out" ||
    { bench_log "restore/$who: the restored tree differs"; head "$work/diff.out" >&2; exit 1; }
  [ -z "$(ls -A "$work/tmp")" ] || { bench_log "restore/$who left $(ls "$work/tmp")"; exit 1; }
  rm -rf "$target"
}
archive=$work/b-ours/tree.pak.bz2
restore_ours() { restore ours "${ours[@]}" restore "$archive" "$work/r-ours"; }
restore_nofileflush() {
  restore nofileflush env LD_PRELOAD="$work/nofsync.so" NOFSYNC_ONLY_BELOW="$work/r-nofileflush" \
    NOFSYNC_COUNT_FILE="$work/flushes-file" "${ours[@]}" restore "$archive" "$work/r-nofileflush"
}
restore_noflush() {
  restore noflush env LD_PRELOAD="$work/nofsync.so" NOFSYNC_COUNT_FILE="$work/flushes-all" \
    "${ours[@]}" restore "$archive" "$work/r-noflush"
}
restore_tar() { restore tar tar -xjf "$work/b-tar/tree.tar.bz2"; }

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
for ((round = 0; round < rounds; round++)); do
  bench_log "round $((round + 1)) of $rounds"
  rm -f "$work"/b-ours/* "$work"/b-tar/*
  bench_run_rotated backup_ours backup_tar
  [ "$(ls "$work/b-ours")" = tree.pak.bz2 ] ||
    { bench_log "backup/ours left: $(ls "$work/b-ours")"; exit 1; }
  bench_run_rotated restore_ours restore_nofileflush restore_noflush restore_tar
done

# --- report ------------------------------------------------------------------
echo
echo "vorpa backup benchmark: $rounds rounds, $(tar --version | head -1), $(bzip2 --version 2>&1 | head -1 | sed 's/,.*Version/ /; s/,.*//')"
bench_describe_machine "$load_before"
echo "$tree_summary"
bench_python "$results" "$tree_files" "$tree_bytes" "$min_files" "$((size_mib * 1024 * 1024))" \
  "$archive" "$work/b-tar/tree.tar.bz2" "$work/flushes-file" "$work/flushes-all" <<'EOF'
import os, statistics, sys
from benchlib import load_runs, median, median_ratio

(results, files, size, min_files, min_size, ours_archive, tar_archive,
 flushes_file, flushes_all) = sys.argv[1:10]
files, size, min_files, min_size = int(files), int(size), int(min_files), int(min_size)
runs = load_runs(results)
MiB = 2**20

def median_of_rounds(fn):
    """Median over the rounds of fn(round index)."""
    return statistics.median(fn(i) for i in range(len(runs[('backup', 'ours')])))

def run(step, who, i):
    return runs[(step, who)][i]

def with_sync(who, i, field):
    return getattr(run('restore', who, i), field) + getattr(run('sync', who, i), field)

print(f"archives: ours {os.path.getsize(ours_archive) / MiB:.1f} MiB (.pak.bz2), "
      f"tar's {os.path.getsize(tar_archive) / MiB:.1f} MiB (.tar.bz2)")
print("tar -cjf and -xjf run the bzip2 program through a pipe, a second process that")
print("can use another core: their CPU time counts both processes, their peak RSS is")
print("the larger of the two. Ours is one process on one core that holds the whole")
print("package in memory (by design), so its peak RSS is about the tree's size.")
print()

header = (f"{'':42} {'wall s':>7} {'ratio':>6}   {'CPU s':>7} {'ratio':>6}   {'peak RSS':>9}")
def row(title, wall, wall_ratio, cpu, cpu_ratio, rss_kib):
    ratio = lambda r: f"{r:6.3f}" if r is not None else f"{'':6}"
    rss = f"{rss_kib / 1024:6.1f}MiB" if rss_kib is not None else ''
    print(f"{title:42} {wall:7.2f} {ratio(wall_ratio)}   {cpu:7.2f} {ratio(cpu_ratio)}   {rss:>9}")

print("backup (ratios against tar -cjf)")
print(header)
backup_wall = median_ratio(runs, 'backup', 'ours', 'tar', 'wall')
backup_cpu = median_ratio(runs, 'backup', 'ours', 'tar', 'cpu')
row('ours  CompressTarBZip', median(runs, 'backup', 'ours', 'wall'), backup_wall,
    median(runs, 'backup', 'ours', 'cpu'), backup_cpu, median(runs, 'backup', 'ours', 'rss_kib'))
row('tar -cjf', median(runs, 'backup', 'tar', 'wall'), 1.0,
    median(runs, 'backup', 'tar', 'cpu'), 1.0, median(runs, 'backup', 'tar', 'rss_kib'))
print()

def restore_ratio(who, field, against='tar', synced=False):
    def one(i):
        ours = getattr(run('restore', who, i), field)
        theirs = with_sync(against, i, field) if synced else getattr(run('restore', against, i), field)
        return ours / theirs
    return median_of_rounds(one)

print("restore (ratios against tar -xjf; \"+ sync\" adds a timed sync after the run)")
print(header)
restores = [('ours', 'ours  UncompressTarBZip'),
            ('nofileflush', 'ours, no flush per restored file'),
            ('noflush', 'ours, no flush at all'),
            ('tar', 'tar -xjf')]
for who, title in restores:
    row(title, median(runs, 'restore', who, 'wall'), restore_ratio(who, 'wall'),
        median(runs, 'restore', who, 'cpu'), restore_ratio(who, 'cpu'),
        median(runs, 'restore', who, 'rss_kib'))
for who, title in restores:
    row(title + ' + sync', median_of_rounds(lambda i: with_sync(who, i, 'wall')),
        median_of_rounds(lambda i: with_sync(who, i, 'wall') / with_sync('tar', i, 'wall')),
        median_of_rounds(lambda i: with_sync(who, i, 'cpu')), None, None)
print(f"ours UncompressTarBZip against tar -xjf + sync: wall ratio "
      f"{restore_ratio('ours', 'wall', synced=True):.3f}")
print("(medians of the rounds; a ratio is the median of the per-round ratios)")
print()
print("per round, wall seconds:")
for step, who in [('backup', 'ours'), ('backup', 'tar'), ('restore', 'ours'),
                  ('restore', 'nofileflush'), ('restore', 'noflush'), ('restore', 'tar'),
                  ('sync', 'tar')]:
    print(f"  {step + ' ' + who:20} " + "  ".join(f"{r.wall:6.2f}" for r in runs[(step, who)]))
print()

# Differences of the medians, so that the three parts add up to the whole.
wall = {who: median(runs, 'restore', who, 'wall') for who, _ in restores}
total = wall['ours'] - wall['tar']
file_part = wall['ours'] - wall['nofileflush']
package_part = wall['nofileflush'] - wall['noflush']
rest = wall['noflush'] - wall['tar']
share = lambda part: f"{part / total:.0%} of the difference" if total > 0 else ''
skipped_file = open(flushes_file).read().split()
skipped_all = open(flushes_all).read().split()
print(f"where our restore's extra wall time goes (differences of the median wall times):")
print(f"  ours - tar -xjf                          {total:7.2f} s")
print(f"  the flush of every restored file         {file_part:7.2f} s  "
      f"({skipped_file[0]} flushes; {share(file_part)})")
print(f"  the flushes of the temporary package     {package_part:7.2f} s  "
      f"({int(skipped_all[0]) - int(skipped_file[0])} flushes, one per decompression call; "
      f"{share(package_part)})")
print(f"  the rest: ours without flushes - tar     {rest:7.2f} s  ({share(rest)}: decompressing")
print(f"    into the temporary package and reading it back whole, then writing the files)")
tar_cpu = median(runs, 'restore', 'tar', 'cpu')
print(f"  without flushes our CPU time is {restore_ratio('noflush', 'cpu'):.3f} x tar's: tar -xjf "
      f"overlaps bzip2 and the writes ({tar_cpu:.2f} CPU s")
print(f"  in {wall['tar']:.2f} wall s), ours does one step after the other on one core")
print()

rest_wall = restore_ratio('noflush', 'wall')
rest_cpu = restore_ratio('noflush', 'cpu')
valid = files >= min_files and size >= min_size
def verdict(ratio):
    return ('met' if ratio <= 1.10 else 'MISSED') + ('' if valid else ' (tree below the minimum)')
print(f"goal: backup at most 1.10 x tar -cjf: wall {backup_wall:.3f}, CPU {backup_cpu:.3f}: "
      f"{verdict(backup_wall)} (wall), {verdict(backup_cpu)} (CPU)")
print(f"goal: restore without its flushes at most 1.10 x tar -xjf: wall {rest_wall:.3f}, "
      f"CPU {rest_cpu:.3f}: {verdict(rest_wall)} (wall), {verdict(rest_cpu)} (CPU)")
EOF
