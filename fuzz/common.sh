# fuzz/common.sh - what the fuzz scripts share. Sourced, not run: it moves to
# the repository and sets seconds (the first argument, default 600) and
# build_dir; fuzz_build then builds the named targets with clang there.
# shellcheck shell=bash
cd "$(dirname "${BASH_SOURCE[0]}")/.."
seconds=${1:-600}
build_dir=${FUZZ_BUILD_DIR:-build-fuzz}

fuzz_build() {
  scripts/install-deps.sh clang libclang-rt-14-dev
  CC=clang CXX=clang++ cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVORPA_BUILD_FUZZERS=ON -DVORPA_BUILD_TESTS=OFF ${VORPA_WERROR:+"-DVORPA_WERROR=$VORPA_WERROR"} \
    >/dev/null
  cmake --build "$build_dir" --target "$@"
}
