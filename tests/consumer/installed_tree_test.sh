#!/usr/bin/env bash
# Installs this build into a fresh prefix and uses it the two ways an outside
# project would: pkg-config, and find_package(Vorpa) with Vorpa::vorpa. Each
# consumer binary then round-trips a real file, and bzip2 -t judges the .bz2.
# Also checks what the installed library exports and that it has its SONAME,
# and that the uninstall leaves no folder of ours behind.
# With VORPA_INSTALLED_PREFIX (e.g. /usr, after dpkg -i of our packages) it
# installs nothing and checks that tree instead, found by the dynamic loader
# without LD_LIBRARY_PATH.
#
# Environment (set by CTest): VORPA_BUILD_DIR, VORPA_LIBDIR, VORPA_VERSION,
# VORPA_MAN_PAGE (non-empty when the build has the man page), CONSUMER_SOURCE, CONSUMER_FLAGS, CMAKE_COMMAND, CMAKE_GENERATOR,
# CMAKE_MAKE_PROGRAM, CC.
set -euo pipefail

work=$(mktemp -d "${TMPDIR:-/tmp}/vorpa-installed-tree.XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix=${VORPA_INSTALLED_PREFIX:-$work/prefix}
libdir=$prefix/$VORPA_LIBDIR
library=$libdir/libvorpa.so
# shellcheck source=../support/checks.sh
source "$(dirname "$0")/../support/checks.sh"

if [ -z "${VORPA_INSTALLED_PREFIX:-}" ]; then
  "$CMAKE_COMMAND" --install "$VORPA_BUILD_DIR" --prefix "$prefix" >"$work/install.log"
fi

for file in "$library" "$prefix/include/vorpa.h" "$prefix/bin/vorpa" \
    "$libdir/pkgconfig/vorpa.pc" "$libdir/cmake/Vorpa/VorpaConfig.cmake" \
    "$libdir/cmake/Vorpa/VorpaConfigVersion.cmake" \
    "$prefix/share/bash-completion/completions/vorpa" ${VORPA_MAN_PAGE:+"$prefix/share/man/man1/vorpa.1.gz"}; do
  check "installed ${file#"$prefix"/}" test -e "$file"
done

exports=$(nm -D --defined-only "$library" | awk '{print $NF}' | sort | tr '\n' ' ')
check "exactly the four exports (got: $exports)" \
  test "$exports" = "CompressFile CompressTarBZip UncompressFile UncompressTarBZip "

soname=$(readelf -d "$library" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
check "SONAME libvorpa.so.${VORPA_VERSION%%.*} (got: ${soname:-none})" \
  test "$soname" = "libvorpa.so.${VORPA_VERSION%%.*}"
check "the SONAME link is installed" test -e "$libdir/$soname"
check "the versioned library is installed" test -f "$libdir/libvorpa.so.$VORPA_VERSION"

# shellcheck disable=SC2206  # the flags are a word list on purpose
extra_flags=($CONSUMER_FLAGS)
strict_c=(-std=c11 -Wall -Wextra -Wpedantic -Werror "${extra_flags[@]}")

# 1. pkg-config.
export PKG_CONFIG_PATH=$libdir/pkgconfig
check "pkg-config names the install prefix" \
  test "$(pkg-config --variable=prefix vorpa)" = "$prefix"
check "pkg-config reports version $VORPA_VERSION" \
  test "$(pkg-config --modversion vorpa)" = "$VORPA_VERSION"
read -r -a pc_flags <<<"$(pkg-config --cflags --libs vorpa)"
check "consumer.c builds with pkg-config --cflags --libs vorpa" \
  "$CC" "${strict_c[@]}" "$CONSUMER_SOURCE" "${pc_flags[@]}" -o "$work/by_pkg_config"

# 2. find_package(Vorpa), Vorpa::vorpa.
mkdir -p "$work/project"
cat >"$work/project/CMakeLists.txt" <<EOF
cmake_minimum_required(VERSION 3.16)
project(vorpa_consumer LANGUAGES C)
find_package(Vorpa $VORPA_VERSION REQUIRED)
add_executable(by_find_package "$CONSUMER_SOURCE")
set_target_properties(by_find_package PROPERTIES C_STANDARD 11 C_EXTENSIONS OFF)
target_compile_options(by_find_package PRIVATE ${strict_c[*]:1})
target_link_options(by_find_package PRIVATE $CONSUMER_FLAGS)
target_link_libraries(by_find_package PRIVATE Vorpa::vorpa)
EOF
generator_args=(-G "$CMAKE_GENERATOR")
[ -n "$CMAKE_MAKE_PROGRAM" ] && generator_args+=("-DCMAKE_MAKE_PROGRAM=$CMAKE_MAKE_PROGRAM")
check "a CMake project finds Vorpa in the prefix and builds" bash -c '
  "$1" -S "$2/project" -B "$2/project/build" "${@:5}" -DCMAKE_C_COMPILER="$3" \
       -DCMAKE_PREFIX_PATH="$4" >"$2/configure.log" &&
  "$1" --build "$2/project/build" >"$2/build.log"' _ \
  "$CMAKE_COMMAND" "$work" "$CC" "$prefix" "${generator_args[@]}"
check "find_package took the installed package" \
  grep -qx "Vorpa_DIR:PATH=$libdir/cmake/Vorpa" "$work/project/build/CMakeCache.txt"

# Each consumer round-trips a real file (the installed library itself).
[ -n "${VORPA_INSTALLED_PREFIX:-}" ] || export LD_LIBRARY_PATH=$libdir
for consumer in "$work/by_pkg_config" "$work/project/build/by_find_package"; do
  name=$(basename "$consumer")
  [ -x "$consumer" ] || continue
  check "$name round-trips a file through all four calls" \
    "$consumer" "$library" "$work/$name.bin"
  check "bzip2 -t accepts what $name wrote" bzip2 -tq "$work/$name.bin.bz2"
done

# The installed tool works from the prefix too.
cp "$library" "$work/by_tool.bin"
check "the installed tool compresses" "$prefix/bin/vorpa" compress -q "$work/by_tool.bin"
check "bzip2 -t accepts what the installed tool wrote" bzip2 -tq "$work/by_tool.bin.bz2"

# The uninstall the README gives: in a fresh prefix nothing is left, not
# even the prefix; in one that held folders and files of the user's, those
# stay and nothing else does.
if [ -z "${VORPA_INSTALLED_PREFIX:-}" ]; then
  uninstall() { "$CMAKE_COMMAND" -P "$VORPA_BUILD_DIR/uninstall.cmake"; }
  check "the uninstall removes what the install wrote" uninstall
  check "the uninstall leaves nothing of a fresh prefix" test ! -e "$prefix"
  mkdir -p "$prefix/bin" "$prefix/share/man/man1"
  : >"$prefix/bin/theirs"
  "$CMAKE_COMMAND" --install "$VORPA_BUILD_DIR" --prefix "$prefix" >"$work/install.log"
  check "the uninstall from a prefix already in use succeeds" uninstall
  left=$(cd "$prefix" && find . | sort | tr '\n' ' ')
  check "the uninstall keeps only what the prefix held before (left: $left)" \
    test "$left" = ". ./bin ./bin/theirs ./share ./share/man ./share/man/man1 "
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  for log in install configure build; do
    [ -f "$work/$log.log" ] && sed "s/^/$log: /" "$work/$log.log" >&2
  done
  exit 1
fi
echo "installed tree: all checks passed"
