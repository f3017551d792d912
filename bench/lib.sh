# bench/lib.sh - what the benchmark scripts share. Sourced, not run; the
# sourcing script sets bench_name (for messages) and, before measuring,
# round (the current round, from 0) and results (the file timings go to).
# shellcheck shell=bash

bench_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$bench_dir/.." && pwd)

bench_log() { echo "$bench_name: $*" >&2; }

# Prints the calling script's "# Usage:" comment block and exits with 64.
bench_usage() { sed -n '/^# Usage:/,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2; exit 64; }

# bench_ensure_tools [COMMAND=PACKAGE | dpkg=PACKAGE]...: installs what is
# missing (as root) or names it and stops. /usr/bin/time is always wanted.
bench_ensure_tools() {
  local missing=() pair
  [ -x /usr/bin/time ] || missing+=(time)
  for pair in "$@"; do
    local tool=${pair%%=*} package=${pair#*=}
    if [ "$tool" = dpkg ]; then
      dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
        missing+=("$package")
    else
      command -v "$tool" >/dev/null || missing+=("$package")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return
  if [ "$(id -u)" -ne 0 ]; then
    bench_log "missing: ${missing[*]} (install them, or run as root)"
    exit 1
  fi
  bench_log "installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# bench_parse_size_options MIN_MIB ARG...: the options of the scripts that
# time one input of --size MiB (at least MIN_MIB): --rounds, --size,
# --build-dir and --work-dir into rounds, size_mib, build_dir and work_root
# (set the defaults first); a bad count or size exits 64.
bench_parse_size_options() {
  local min_mib=$1
  shift
  while [ $# -gt 0 ]; do
    case $1 in
      --rounds) rounds=${2:?}; shift 2 ;;
      --size) size_mib=${2:?}; shift 2 ;;
      --build-dir) build_dir=${2:?}; shift 2 ;;
      --work-dir) work_root=${2:?}; shift 2 ;;
      -h|--help) bench_usage ;;
      *) bench_log "unknown argument $1"; bench_usage ;;
    esac
  done
  [[ $rounds =~ ^[1-9][0-9]*$ ]] || { bench_log "--rounds needs a positive number"; exit 64; }
  [[ $size_mib =~ ^[0-9]+$ ]] && [ "$size_mib" -ge "$min_mib" ] ||
    { bench_log "--size needs at least $min_mib (MiB)"; exit 64; }
}

# The tools a Release build of our own needs (for bench_ensure_tools).
bench_build_tools=(cmake=cmake ninja=ninja-build c++=g++ dpkg=libbz2-dev)

# bench_build_release DIR TARGET...: a Release tree without the tests in DIR.
bench_build_release() {
  local dir=$1
  shift
  bench_log "building a Release tree in $dir ($*)"
  mkdir -p "$dir"
  cmake -S "$repo" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DVORPA_BUILD_TESTS=OFF >"$dir/bench-build.log" 2>&1 &&
    cmake --build "$dir" --target "$@" >>"$dir/bench-build.log" 2>&1 ||
    { tail -30 "$dir/bench-build.log" >&2; exit 1; }
}

# bench_tool_from TOOLS...: installs the TOOLS (bench_ensure_tools pairs)
# and, without a --build-dir, what a build needs; builds the tool (and the
# targets in bench_more_targets) in build-bench/ unless build_dir names a
# tree; sets vorpa to the tool.
bench_tool_from() {
  local tools=("$@")
  [ -n "$build_dir" ] || tools+=("${bench_build_tools[@]}")
  bench_ensure_tools "${tools[@]}"
  if [ -z "$build_dir" ]; then
    build_dir=$repo/build-bench
    bench_build_release "$build_dir" vorpa_program ${bench_more_targets[@]+"${bench_more_targets[@]}"}
  fi
  vorpa=$(cd "$build_dir" && pwd)/vorpa
  [ -x "$vorpa" ] || { bench_log "no tool at $vorpa"; exit 1; }
}

# bench_make_work ROOT NEED_KIB: checks ROOT's free space, then makes the
# work folder ($work) there, removed again however the script ends.
bench_make_work() {
  local root=$1 need_kib=$2 free_kib
  free_kib=$(df -Pk "$root" | awk 'NR == 2 {print $4}')
  if [ "$free_kib" -lt "$need_kib" ]; then
    bench_log "$root has $((free_kib / 1024)) MiB free, the run needs $((need_kib / 1024)) MiB"
    exit 1
  fi
  work=$(mktemp -d "$root/vorpa-${bench_name%.sh}.XXXXXX")
  trap '[ -n "${BENCH_KEEP:-}" ] || rm -rf "$work"' EXIT
  trap 'exit 130' INT TERM
}

# bench_build_shim: $work/nofsync.so, which turns fsync/fdatasync into
# counted no-ops (bench/nofsync.c).
bench_build_shim() {
  cc -O2 -shared -fPIC -o "$work/nofsync.so" "$bench_dir/nofsync.c"
}

# bench_measure STEP WHO DIR COMMAND...: one timed run inside DIR; appends
# "round step who wall user sys peak-rss-kib" to $results. User and system
# time include the children the command waited for (tar's bzip2); the peak
# resident set is that of the largest single process among them.
bench_measure() {
  local step=$1 who=$2 dir=$3
  shift 3
  (cd "$dir" && /usr/bin/time -f '%e %U %S %M' -o "$work/time.out" "$@") ||
    { bench_log "$step/$who failed: $*"; exit 1; }
  echo "$round $step $who $(cat "$work/time.out")" >>"$results"
}

# bench_record STEP WHO: files the last measurement once more under STEP/WHO
# (one run that serves two rows).
bench_record() {
  echo "$round $1 $2 $(cat "$work/time.out")" >>"$results"
}

# bench_run_rotated STEP...: runs them in an order that turns with the
# round; a step is a function and its arguments, as one word.
bench_run_rotated() {
  local list=("$@") n=$# i
  # shellcheck disable=SC2086 # the words of a step are its arguments
  for ((i = 0; i < n; i++)); do ${list[(round + i) % n]}; done
}

# bench_describe_machine LOAD_BEFORE: what the figures depend on.
bench_describe_machine() {
  echo "work folder on $(df -PT "$work" | awk 'NR == 2 {print $2 " (" $1 ")"}'), $(nproc) cores"
  echo "load average before: $1, after: $(cut -d' ' -f1-3 /proc/loadavg)"
}

# bench_python ARG...: runs the Python on standard input with bench/ on the
# module path (benchlib.py).
bench_python() {
  PYTHONPATH=$bench_dir${PYTHONPATH:+:$PYTHONPATH} python3 - "$@"
}
