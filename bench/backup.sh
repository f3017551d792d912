#!/usr/bin/env bash
# Backup benchmark: the vorpa tool's backup and restore (all cores, its
# streaming pipeline) against tar with lbzip2 and tar with bzip2, on two real
# trees, in one run over several rounds, the contenders interleaved and their
# order rotated:
#   small  at least 20,000 files and 200 MiB copied from /usr (text from
#          /usr/include and /usr/share, binaries from /usr/lib, /usr/bin and
#          /usr/sbin, alternating by bytes, each root walked in sorted order;
#          links, compressed formats and files of 8 MiB or more left out)
#   large  1 GiB in files of 32 MiB, each a concatenation of such real files
#   backup   vorpa backup -r        tar -I lbzip2 -cf    tar -cjf
#   restore  vorpa restore          tar -I lbzip2 -xf; sync    tar -xjf; sync
# The sync is timed with tar's restore: ours flushes the target's file system
# before it exits. Before every timed run a sync (untimed) writes out what
# earlier runs left. Every round checks each restored tree against the source
# (diff -r); once per run vorpa's archive of the small tree decompresses
# (bzip2 -dc) to the package the export CompressTarBZip writes for it
# (bench/backup_driver.c, a host program of libvorpa.so). Ours runs without
# a display and with TMPDIR in the work folder. Prints median wall and CPU
# (user + system) seconds, peak RSS and the median of the per-round ratios.
# Goals: backup at most 1.10 x tar -I lbzip2; restore at most 1.10 x
# tar -I lbzip2 -xf; sync.
#
# --exports adds the export rows on the small tree: CompressTarBZip against
# tar -cjf, UncompressTarBZip against tar -xjf; sync, also with the flush of
# every restored file made a no-op and with every flush made a no-op
# (bench/nofsync.c by LD_PRELOAD, the library unchanged).
#
# --memory measures instead, once each, the tool's peak RSS in a backup and a
# restore of trees of 0.3, 1.2 and 3 GB (files of 32 MiB as the large tree,
# hard links to one pool of real bytes), and the temporary disk space of the
# restore: the largest file the tool holds open in its temporary folder (the
# unnamed package) and the peak of that file system's used space, polled
# (bench/benchlib.py watch_temp_space), against the package's size. Goals:
# peak RSS at most 256 MiB at every size, growing under 25 % from 0.3 to
# 3 GB; the temporary space at most the package's size.
#
# Usage: bench/backup.sh [--rounds N] [--files N] [--size MIB] [--large MIB] [--exports] [--memory] [--build-dir DIR] [--work-dir DIR]
#   --rounds N       rounds (default 3)
#   --files N        at least this many files in the small tree (default 20000)
#   --size MIB       and at least this many MiB (default 200); the tree takes
#                    files until both are reached
#   --large MIB      the large tree's size (default 1024)
#   --exports        also time the two package exports on the small tree
#   --memory         the memory and temporary space mode (no timing rounds)
#   --build-dir DIR  use the tool and driver already built there (DIR/vorpa,
#                    DIR/bench/backup_driver) instead of building a Release
#                    tree of its own in build-bench/
#   --work-dir DIR   where the work folder is made (default: $TMPDIR or /tmp);
#                    its file system decides what a flush to disk costs
set -euo pipefail

bench_name=backup.sh
source "$(dirname "$0")/lib.sh"
rounds=3
min_files=20000
size_mib=200
large_mib=1024
exports=
memory=
build_dir=
work_root=${TMPDIR:-/tmp}

while [ $# -gt 0 ]; do
  case $1 in
    --rounds) rounds=${2:?}; shift 2 ;;
    --files) min_files=${2:?}; shift 2 ;;
    --size) size_mib=${2:?}; shift 2 ;;
    --large) large_mib=${2:?}; shift 2 ;;
    --exports) exports=1; shift ;;
    --memory) memory=1; shift ;;
    --build-dir) build_dir=${2:?}; shift 2 ;;
    --work-dir) work_root=${2:?}; shift 2 ;;
    -h|--help) bench_usage ;;
    *) bench_log "unknown argument $1"; bench_usage ;;
  esac
done
for number in "$rounds" "$min_files" "$size_mib" "$large_mib"; do
  [[ $number =~ ^[1-9][0-9]*$ ]] || { bench_log "$number: a positive number is needed"; bench_usage; }
done

bench_more_targets=(backup_driver)
bench_tool_from bzip2=bzip2 lbzip2=lbzip2 tar=tar cc=gcc python3=python3 diff=diffutils
driver=$(cd "$build_dir" && pwd)/bench/backup_driver
[ -x "$driver" ] || { bench_log "no driver at $driver"; exit 1; }

# --- work folder -------------------------------------------------------------
# Timing: both trees, three archives each, one restored tree and our
# temporary package at a time. Memory: the 3 GB pool, one restored tree, its
# temporary package and one archive.
if [ -n "$memory" ]; then
  need_kib=$((3000 * 1000 * 4))
else
  need_kib=$(((size_mib + large_mib) * 1024 * 5))
fi
bench_make_work "$work_root" "$need_kib"
work=$(realpath "$work")  # the shim compares resolved paths
mkdir "$work"/{a-vorpa,a-lbzip2,a-tarj,a-export,tmp}

# Ours runs headless and keeps its temporary package in the work folder.
ours=(env -u DISPLAY TMPDIR="$work/tmp")

results=$work/results.txt
: >"$results"

# timed STEP WHO DIR COMMAND...: bench_measure after an untimed sync.
timed() { sync; bench_measure "$@"; }

# same_tree NAME TARGET: TARGET equals the tree NAME, and ours left nothing
# in its temporary folder.
same_tree() {
  diff -r "$work/$1" "$2" >"$work/diff.out" ||
    { bench_log "$2 differs from the tree $1"; head "$work/diff.out" >&2; exit 1; }
  [ -z "$(ls -A "$work/tmp")" ] || { bench_log "left in the temporary folder: $(ls "$work/tmp")"; exit 1; }
}

large_tree() {  # large_tree BYTES TREE: real bytes in files of 32 MiB
  bench_python "$1" "$2" <<'EOF'
import sys
from benchlib import write_large_tree
print(write_large_tree(int(sys.argv[1]), sys.argv[2]))
EOF
}

small_tree() {  # small_tree TREE: at least min_files files and size_mib MiB
  local tree=$1
bench_python "$min_files" "$((size_mib * 1024 * 1024))" "$tree" <<'EOF'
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
}

# --- memory mode -------------------------------------------------------------
if [ -n "$memory" ]; then
  bench_log "writing a pool of 3 GB of real bytes"
  pool_summary=$(large_tree 3000000000 "$work/pool")
  bench_log "pool: $pool_summary"
  sizes=$work/sizes.txt
  : >"$sizes"
  load_before=$(cut -d' ' -f1-3 /proc/loadavg)
  round=0
  for mb in 300 1200 3000; do
    name=mem-$mb
    bench_log "tree of $mb MB"
    bench_python "$((mb * 1000000))" "$work/pool" "$work/$name" <<'EOF'
import os, sys
target, pool, tree = int(sys.argv[1]), sys.argv[2], sys.argv[3]
total = 0
for folder, subfolders, names in sorted(os.walk(pool)):
    for name in sorted(names):
        if total >= target:
            break
        path = os.path.join(folder, name)
        copy = os.path.join(tree, os.path.relpath(path, pool))
        os.makedirs(os.path.dirname(copy), exist_ok=True)
        os.link(path, copy)
        total += os.path.getsize(path)
EOF
    timed "backup-$mb" vorpa "$work/a-vorpa" "${ours[@]}" "$vorpa" backup -q -r "$work/$name" "$name"
    archive=$work/a-vorpa/$name.pak.bz2
    rm -rf "$work/r-vorpa"
    mkdir "$work/r-vorpa"
    rm -f "$work/space.txt.ready"
    # Not through bench_python: $! must be the watcher itself, not a subshell.
    PYTHONPATH=$bench_dir python3 - "$work/tmp" "$work/space.txt" <<'EOF' &
import sys
from benchlib import watch_temp_space
watch_temp_space(sys.argv[1], sys.argv[2])
EOF
    watcher=$!
    until [ -e "$work/space.txt.ready" ]; do sleep 0.05; done
    timed "restore-$mb" vorpa "$work/r-vorpa" "${ours[@]}" "$vorpa" restore -q "$archive" "$work/r-vorpa"
    kill -TERM "$watcher"
    wait "$watcher"
    same_tree "$name" "$work/r-vorpa"
    echo "$mb $(du -sb --apparent-size "$work/$name" | cut -f1) $(lbzip2 -dc "$archive" | wc -c)" \
      "$(stat -c %s "$archive") $(du -sB1 "$work/r-vorpa" | cut -f1) $(cat "$work/space.txt")" >>"$sizes"
    rm -rf "${work:?}/r-vorpa" "${work:?}/$name" "$archive"
  done

  echo
  echo "vorpa backup benchmark, memory and temporary space: one run per size"
  bench_describe_machine "$load_before"
  echo "pool: $pool_summary"
  bench_python "$results" "$sizes" <<'EOF'
import sys
from benchlib import load_runs
runs = load_runs(sys.argv[1])
MiB = 2**20
print(f"{'tree':>8} {'package':>9} {'archive':>9}   {'backup s':>8} {'RSS':>9}   "
      f"{'restore s':>9} {'RSS':>9}   {'temp file':>9} {'/package':>8}   {'df peak':>9} {'- tree':>9}")
rss = {}
worst_temp = 0
for line in open(sys.argv[2]):
    mb, tree, package, archive, restored, first, peak, largest, allocated = line.split()
    tree, package, archive, restored = int(tree), int(package), int(archive), int(restored)
    first, peak, largest, allocated = int(first), int(peak), int(largest), int(allocated)
    backup, restore = runs[(f'backup-{mb}', 'vorpa')][0], runs[(f'restore-{mb}', 'vorpa')][0]
    rss[mb] = (backup.rss_kib / 1024, restore.rss_kib / 1024)
    temp = max(largest, allocated)
    # The goal is about bytes; the allocation rounds up to a block.
    worst_temp = max(worst_temp, largest / package)
    print(f"{tree / MiB:7.0f}M {package / MiB:8.0f}M {archive / MiB:8.0f}M   {backup.wall:8.2f} "
          f"{rss[mb][0]:7.1f}MiB   {restore.wall:9.2f} {rss[mb][1]:7.1f}MiB   {temp / MiB:8.0f}M "
          f"{temp / package:8.3f}   {(peak - first) / MiB:8.0f}M {(peak - first - restored) / MiB:8.0f}M")
print("(temp file: the largest file the restore held open in its temporary folder, the larger")
print(" of its size and its allocated blocks; df peak: the file system's peak used space during")
print(" the restore less that before it, less the restored tree's blocks: the disk is shared,")
print(" other writers show in it)")
sizes = list(rss)
for i, step in enumerate(('backup', 'restore')):
    peak = max(r[i] for r in rss.values())
    growth = rss[sizes[-1]][i] / rss[sizes[0]][i] - 1
    print(f"goal: {step} peak RSS at most 256 MiB at every size: {peak:.1f} MiB: "
          f"{'met' if peak <= 256 else 'MISSED'}; growing under 25 % from {sizes[0]} to "
          f"{sizes[-1]} MB: {growth:+.1%}: {'met' if growth < 0.25 else 'MISSED'}")
print(f"goal: temporary space of a restore at most the package's size: {worst_temp:.3f} x: "
      f"{'met' if worst_temp <= 1.0 else 'MISSED'}")
EOF
  exit 0
fi

# --- timing mode -------------------------------------------------------------
bench_log "copying a tree of at least $min_files files and $size_mib MiB from /usr"
small_summary=$(small_tree "$work/small")
bench_log "$small_summary"
bench_log "writing the large tree of $large_mib MiB"
large_summary=$(large_tree $((large_mib * 1024 * 1024)) "$work/large")
bench_log "large tree: $large_summary"
trees=(small large)
# One read of every file first: after it the access times stay as they are
# (relatime), so every backup stores the same records.
find "$work/small" "$work/large" -type f -exec cat {} + >/dev/null
bench_build_shim

backup_run() {  # backup_run TREE WHO
  local tree=$1 who=$2 dir=$work/a-$2
  case $who in
    vorpa) timed "backup-$tree" vorpa "$dir" "${ours[@]}" "$vorpa" backup -q -r "$work/$tree" "$tree" ;;
    lbzip2) timed "backup-$tree" lbzip2 "$dir" tar -I lbzip2 -cf "$tree.tar.bz2" -C "$work/$tree" . ;;
    tarj) timed "backup-$tree" tarj "$dir" tar -cjf "$tree.tar.bz2" -C "$work/$tree" . ;;
    export) timed "backup-$tree" export "$dir" "${ours[@]}" "$driver" backup "$work/$tree" "$dir/$tree" ;;
  esac
}

restore_run() {  # restore_run TREE WHO: into a fresh folder, checked, removed
  local tree=$1 who=$2 target=$work/r-$2
  local vorpa_archive=$work/a-vorpa/$tree.pak.bz2 export_archive=$work/a-export/$tree.pak.bz2
  rm -rf "$target"
  mkdir "$target"
  case $who in
    vorpa) timed "restore-$tree" vorpa "$target" "${ours[@]}" "$vorpa" restore -q "$vorpa_archive" "$target" ;;
    lbzip2)
      timed "restore-$tree" lbzip2 "$target" sh -c 'tar -I lbzip2 -xf "$1" && sync' sh \
        "$work/a-lbzip2/$tree.tar.bz2" ;;
    tarj) timed "restore-$tree" tarj "$target" sh -c 'tar -xjf "$1" && sync' sh "$work/a-tarj/$tree.tar.bz2" ;;
    export) timed "restore-$tree" export "$target" "${ours[@]}" "$driver" restore "$export_archive" "$target" ;;
    nofileflush)
      timed "restore-$tree" nofileflush "$target" env LD_PRELOAD="$work/nofsync.so" \
        NOFSYNC_ONLY_BELOW="$target" NOFSYNC_COUNT_FILE="$work/flushes-file" \
        "${ours[@]}" "$driver" restore "$export_archive" "$target" ;;
    noflush)
      timed "restore-$tree" noflush "$target" env LD_PRELOAD="$work/nofsync.so" \
        NOFSYNC_COUNT_FILE="$work/flushes-all" "${ours[@]}" "$driver" restore "$export_archive" "$target" ;;
  esac
  same_tree "$tree" "$target"
  rm -rf "$target"
}

# check_package TREE: vorpa's archive holds the package the export writes
# (made here untimed unless the export rows ran), then the account of the
# tree that only the tool reads; files the sizes.
check_package() {
  local tree=$1 ours_archive=$work/a-vorpa/$1.pak.bz2 export_archive=$work/a-export/$1.pak.bz2
  [ -e "$export_archive" ] || "${ours[@]}" "$driver" backup "$work/$tree" "$work/a-export/$tree"
  local package_bytes
  package_bytes=$(bzip2 -dc "$export_archive" | wc -c)
  cmp -n "$package_bytes" <(bzip2 -dc "$ours_archive") <(bzip2 -dc "$export_archive") ||
    { bench_log "vorpa's package of the $tree tree is not the export's"; exit 1; }
  [ "$(bzip2 -dc "$ours_archive" | tail -c +$((package_bytes + 1)) | head -c 18)" = "#vorpa-supplement " ] ||
    { bench_log "vorpa's archive of the $tree tree has no account of the tree after the package"; exit 1; }
  cmp -s "$ours_archive" "$export_archive" && same_bytes=identical || same_bytes=different
  bench_log "$tree tree: vorpa's package is the export's (bzip2 -dc); the .bz2 files are $same_bytes"
}

sizes=$work/sizes.txt
: >"$sizes"
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
for ((round = 0; round < rounds; round++)); do
  bench_log "round $((round + 1)) of $rounds"
  for tree in "${trees[@]}"; do
    rm -f "$work"/a-*/*
    backups=("backup_run $tree vorpa" "backup_run $tree lbzip2" "backup_run $tree tarj")
    restores=("restore_run $tree vorpa" "restore_run $tree lbzip2" "restore_run $tree tarj")
    if [ -n "$exports" ] && [ "$tree" = small ]; then
      backups+=("backup_run $tree export")
      restores+=("restore_run $tree export" "restore_run $tree nofileflush" "restore_run $tree noflush")
    fi
    bench_run_rotated "${backups[@]}"
    [ "$(ls "$work/a-vorpa")" = "$tree.pak.bz2" ] ||
      { bench_log "backup/vorpa left: $(ls "$work/a-vorpa")"; exit 1; }
    if [ "$round" -eq 0 ]; then
      [ "$tree" = small ] && check_package "$tree"
      echo "$tree $(lbzip2 -dc "$work/a-vorpa/$tree.pak.bz2" | wc -c) $(stat -c %s "$work/a-vorpa/$tree.pak.bz2")" \
        "$(stat -c %s "$work/a-lbzip2/$tree.tar.bz2") $(stat -c %s "$work/a-tarj/$tree.tar.bz2")" >>"$sizes"
    fi
    bench_run_rotated "${restores[@]}"
  done
done

# --- report ------------------------------------------------------------------
echo
echo "vorpa backup benchmark: $rounds rounds; $(tar --version | head -1);" \
  "$(lbzip2 --version 2>&1 | head -1); $(bzip2 --version 2>&1 | head -1 | sed 's/,.*Version/ /; s/,.*//')"
bench_describe_machine "$load_before"
echo "small tree: $small_summary"
echo "large tree: $large_summary"
echo "vorpa's package of the small tree: that of the export (bzip2 -dc), the .bz2 files $same_bytes"
bench_python "$results" "$sizes" "$work/flushes-file" "$work/flushes-all" \
  "$min_files" "$((size_mib * 1024 * 1024))" "$(find "$work/small" -type f | wc -l)" \
  "$(du -sb --apparent-size "$work/small" | cut -f1)" <<'EOF'
import os, sys
from benchlib import load_runs, median, median_ratio

results, sizes, flushes_file, flushes_all = sys.argv[1:5]
min_files, min_size, files, size = map(int, sys.argv[5:9])
runs = load_runs(results)
MiB = 2**20
valid = files >= min_files and size >= min_size

for line in open(sizes):
    tree, package, ours, lbz, tarj = line.split()
    print(f"{tree} tree: package {int(package) / MiB:.1f} MiB; vorpa's .pak.bz2 {int(ours) / MiB:.1f} MiB, "
          f"tar -I lbzip2 {int(lbz) / MiB:.1f} MiB, tar -cjf {int(tarj) / MiB:.1f} MiB")
print("tar runs its compressor through a pipe: its CPU time counts both processes, its")
print("peak RSS is the larger of the two. Ours flushes the target's file system once before")
print("it exits (a restore), so tar's restores are timed with a sync after them.")

titles = {
    'backup': {'vorpa': 'vorpa backup -r', 'lbzip2': 'tar -I lbzip2 -cf', 'tarj': 'tar -cjf',
               'export': 'export CompressTarBZip'},
    'restore': {'vorpa': 'vorpa restore', 'lbzip2': 'tar -I lbzip2 -xf; sync',
                'tarj': 'tar -xjf; sync', 'export': 'export UncompressTarBZip',
                'nofileflush': 'export, no flush per restored file',
                'noflush': 'export, no flush at all'},
}
goals = {'backup': 1.10, 'restore': 1.10}
verdicts = []
for tree in ('small', 'large'):
    for kind in ('backup', 'restore'):
        step = f'{kind}-{tree}'
        print()
        print(f"{kind}, {tree} tree")
        print(f"{'':36} {'wall s':>7} {'/lbzip2':>8} {'/tar -j':>8}   {'CPU s':>7} {'/lbzip2':>8}   "
              f"{'peak RSS':>9}")
        for who, title in titles[kind].items():
            if (step, who) not in runs:
                continue
            ratio = lambda against, field: median_ratio(runs, step, who, against, field)
            print(f"{title:36} {median(runs, step, who, 'wall'):7.2f} {ratio('lbzip2', 'wall'):8.3f} "
                  f"{ratio('tarj', 'wall'):8.3f}   {median(runs, step, who, 'cpu'):7.2f} "
                  f"{ratio('lbzip2', 'cpu'):8.3f}   {median(runs, step, who, 'rss_kib') / 1024:6.1f}MiB")
        print("  per round, wall s: " + "; ".join(
            f"{who} " + " ".join(f"{r.wall:.2f}" for r in runs[(step, who)])
            for who in titles[kind] if (step, who) in runs))
        wall = median_ratio(runs, step, 'vorpa', 'lbzip2', 'wall')
        met = 'met' if wall <= goals[kind] else 'MISSED'
        verdicts.append(f"goal: {kind} at most {goals[kind]} x {titles[kind]['lbzip2']}, {tree} tree: "
                        f"{wall:.3f}: {met}{'' if valid or tree != 'small' else ' (tree below the minimum)'}")
if os.path.exists(flushes_file):
    print(f"flushes the shim made no-ops: {open(flushes_file).read().split()[0]} of the restored files, "
          f"{open(flushes_all).read().split()[0]} in all")
print("(medians of the rounds; a ratio is the median of the per-round ratios; CPU is user + system)")
print()
print("\n".join(verdicts))
EOF
