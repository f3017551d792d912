#!/usr/bin/env bash
# Package save and load against cp, in one run, on a real folder tree.
#
# The tree is at least MB megabytes (default 240) of regular files copied
# from /usr/lib and /usr/share. Measured, best of ROUNDS (default 3), with a
# warm page cache and a sync before each timing:
#   save: walk the tree and write the package    vs  cp -r of the tree, and
#         vs  tar -cf of the tree (cp copies inside the kernel with
#         copy_file_range; tar, like the package, passes every byte through
#         user memory)
#   load: read the package into memory           vs  cp of the package file
#   memory: peak resident memory of a load       vs  the package's size
# Goal: both time ratios at most 1.5, memory about 1.0.
# Usage: bench/package.sh [MB] [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/.."
megabytes=${1:-240}
rounds=${2:-3}
build_dir=${BENCH_BUILD_DIR:-build-bench}
work=${BENCH_DIR:-$build_dir/bench-data}

scripts/install-deps.sh
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DVORPA_BUILD_TESTS=OFF >/dev/null
cmake --build "$build_dir" --target package_bench >/dev/null
bench=$build_dir/bench/package_bench

rm -rf "$work"
mkdir -p "$work/tree"
echo "== building a tree of ${megabytes} MB from /usr/lib and /usr/share"
limit=$((megabytes * 1024 * 1024))
total=0
while IFS= read -r -d '' path; do
  size=$(stat -c %s "$path")
  mkdir -p "$work/tree$(dirname "$path")"
  cp "$path" "$work/tree$path"
  total=$((total + size))
  [ "$total" -ge "$limit" ] && break
done < <(find /usr/lib /usr/share -xdev -type f -readable -size -64M -print0 2>/dev/null)
files=$(find "$work/tree" -type f | wc -l)
echo "   $files files, $total bytes"

now() { date +%s%N; }
best() { sort -n | head -1; }
# Runs the command after a sync and prints its wall time in nanoseconds.
timed() {
  sync
  local start end
  start=$(now)
  "$@" >/dev/null
  end=$(now)
  echo $((end - start))
}

find "$work/tree" -type f -exec cat {} + >/dev/null  # warm the cache for both sides
save=() cpTree=() tarTree=() load=() cpPackage=()
for _ in $(seq "$rounds"); do
  rm -rf "$work/copy" "$work/tree.pak" "$work/copy.pak" "$work/tree.tar"
  cpTree+=("$(timed cp -r "$work/tree" "$work/copy")")
  tarTree+=("$(timed tar -cf "$work/tree.tar" -C "$work" tree)")
  save+=("$(timed "$bench" save "$work/tree" "$work/tree.pak")")
  cpPackage+=("$(timed cp "$work/tree.pak" "$work/copy.pak")")
  load+=("$(timed "$bench" load "$work/tree.pak")")
done
read -r count contents resident < <("$bench" load "$work/tree.pak")
package=$(stat -c %s "$work/tree.pak")

ms() { awk -v ns="$1" 'BEGIN { printf "%.0f", ns / 1e6 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
tSave=$(printf '%s\n' "${save[@]}" | best)
tCpTree=$(printf '%s\n' "${cpTree[@]}" | best)
tTarTree=$(printf '%s\n' "${tarTree[@]}" | best)
tLoad=$(printf '%s\n' "${load[@]}" | best)
tCpPackage=$(printf '%s\n' "${cpPackage[@]}" | best)
echo "== $count entries, $contents content bytes, package $package bytes"
printf '%-8s %8s ms   cp %8s ms   ratio %s\n' save "$(ms "$tSave")" "$(ms "$tCpTree")" \
  "$(ratio "$tSave" "$tCpTree")"
printf '%-8s %8s ms  tar %8s ms   ratio %s\n' save "$(ms "$tSave")" "$(ms "$tTarTree")" \
  "$(ratio "$tSave" "$tTarTree")"
printf '%-8s %8s ms   cp %8s ms   ratio %s\n' load "$(ms "$tLoad")" "$(ms "$tCpPackage")" \
  "$(ratio "$tLoad" "$tCpPackage")"
printf '%-8s %8s MB peak for a %s MB package   ratio %s\n' memory \
  "$((resident / 1048576))" "$((package / 1048576))" "$(ratio "$resident" "$package")"
rm -rf "$work/copy" "$work/copy.pak" "$work/tree.tar"
