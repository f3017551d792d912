#!/usr/bin/env bash
# The whole test command, as CI runs it: installs what is missing, checks the
# layout with clang-format, builds and runs the Linux suites, the same suites
# built for Release and built with clang, under ASan and UBSan, the suites
# that run threads under ThreadSanitizer, a short run
# of every fuzzer, the Debian packages (built, judged by lintian, installed with dpkg, used,
# purged), the build without a window, then the Windows DLL under Wine.
# Every build treats a warning as an error. Prints what each step took.
# Usage: test.sh            everything (what CI runs)
#        test.sh --linux    the quick loop: the Linux build and its suites
#                           only; installs nothing, no sanitizers, fuzzers
#                           or Wine (the layout is checked if clang-format
#                           is there)
set -euo pipefail
cd "$(dirname "$0")/.."
# Read by every script below that configures a build.
export VORPA_WERROR=ON
case "${1:-}" in
  "") linux_only=false ;;
  --linux) linux_only=true ;;
  *)
    echo "usage: $0 [--linux]" >&2
    exit 2
    ;;
esac

timings=()
# step NAME CMD...: runs CMD and notes how long it took.
step() {
  local name=$1 started=$SECONDS
  shift
  "$@"
  timings+=("$(printf '%-8s %4d s' "$name" $((SECONDS - started)))")
}
report_timings() {
  [ ${#timings[@]} -eq 0 ] || printf 'test.sh: %s\n' "${timings[@]}"
}
trap report_timings EXIT

# suites BUILD_DIR [CMAKE_ARG...]: builds the tree there and runs all its
# suites, the window cases on a private Xvfb.
suites() {
  BUILD_DIR=$1 scripts/build.sh "${@:2}"
  scripts/with-xvfb.sh ctest --test-dir "$1" --output-on-failure -j "$(nproc)"
}

# The suites labelled threads (the parallel engine's and the tool's) under
# ThreadSanitizer; only their programs are built.
tsan_suites() {
  local build_dir=${TSAN_BUILD_DIR:-build-tsan}
  cmake -S . -B "$build_dir" -G Ninja -DVORPA_TSAN=ON "-DVORPA_WERROR=$VORPA_WERROR" >/dev/null
  cmake --build "$build_dir" -j "$(nproc)" --target parallel_codec_tests parallel_level_tests \
    tool_tests cli_tests
  scripts/with-xvfb.sh ctest --test-dir "$build_dir" -L threads --output-on-failure -j "$(nproc)"
}

# Each fuzzer has its fuzz/run-NAME.sh, which takes the seconds to run.
fuzz_smoke() {
  local runner
  for runner in fuzz/run-*.sh; do
    "$runner" "${FUZZ_SECONDS:-60}"
  done
}

if $linux_only; then
  if command -v clang-format-14 >/dev/null || command -v clang-format >/dev/null; then
    step format scripts/check-format.sh
  else
    echo "test.sh: no clang-format here; the layout is not checked" >&2
  fi
  step linux suites "${BUILD_DIR:-build}"
  exit 0
fi

step deps scripts/install-deps.sh
step format scripts/check-format.sh
step linux suites "${BUILD_DIR:-build}"
# -O3 finds what -O2 does not; clang warns where GCC is silent.
step release suites "${RELEASE_BUILD_DIR:-build-release}" -DCMAKE_BUILD_TYPE=Release
step clang suites "${CLANG_BUILD_DIR:-build-clang}" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
step asan suites "${ASAN_BUILD_DIR:-build-asan}" -DVORPA_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
step tsan tsan_suites
step fuzz fuzz_smoke
step packages scripts/test-packages.sh
step nowindow scripts/test-no-window.sh
# Vorpa.dll cross-built and tested under Wine.
step windows scripts/test-windows.sh
