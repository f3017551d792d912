#!/usr/bin/env bash
# The Debian packages as a user gets them: builds vorpa, libvorpa0 and
# libvorpa-dev as scripts/build-packages.sh does (the library and the tool
# without test seams, Debian's hardening flags, the tool without the
# window), checks their contents, dependencies and control files, runs
# lintian on them (no error, no warning), installs them with dpkg -i, runs
# the installed tool on a small folder, builds the C consumer against the
# installed development files (pkg-config and find_package), checks the man
# page and the completion, then purges all three and checks that nothing of
# ours is left on disk. Installing needs root (CI runs as root); otherwise
# the packages are built and their contents checked only.
# Usage: test-packages.sh   (PACKAGE_BUILD_DIR, default build-deb)
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
build_dir=${PACKAGE_BUILD_DIR:-build-deb}
export PACKAGE_BUILD_DIR=$build_dir
packages=(vorpa libvorpa0 libvorpa-dev)

log=$(mktemp)
if ! scripts/build-packages.sh >"$log" 2>&1; then
  tail -40 "$log" >&2
  echo "test-packages: building the packages failed" >&2
  exit 1
fi
rm -f "$log"
version=$(dpkg-deb -f "$build_dir"/packages/vorpa_*.deb Version)
upstream_version=${version%-*}
debs=()
for package in "${packages[@]}"; do
  debs+=("$build_dir/packages/${package}_${version}_$(dpkg --print-architecture).deb")
done

# shellcheck source=../tests/support/checks.sh
source tests/support/checks.sh
finish() {
  if [ "$failures" -ne 0 ]; then
    echo "test-packages: $failures check(s) failed" >&2
    exit 1
  fi
  echo "test-packages: all checks passed"
  exit 0
}

# Each package holds exactly its own files.
contents() { dpkg-deb -c "$1" | awk '{print $6}' | grep -v '/$' | sed 's|^\./|/|'; }
holds() {  # holds DEB PATTERN...: each pattern matches a file, no other file
  local listing pattern
  listing=$(contents "$1")
  shift
  for pattern in "$@"; do
    grep -qx -- "$pattern" <<<"$listing" || return 1
    listing=$(grep -vx -- "$pattern" <<<"$listing" || true)
  done
  [ -z "$listing" ] || { echo "  unexpected: $listing" >&2; return 1; }
}
multiarch='/usr/lib/[a-z0-9_-]*'
# What each package has beside its own files: Debian's copyright and
# changelog, and lintian's overrides (packaging/debian).
debian_files() { echo "/usr/share/doc/$1/copyright" "/usr/share/doc/$1/changelog.Debian.gz" \
  "/usr/share/lintian/overrides/$1"; }
# shellcheck disable=SC2046  # debian_files gives a word list on purpose
check "vorpa holds the tool, its bzip2 links, their man pages and completion" holds "${debs[0]}" \
  /usr/bin/vorpa /usr/bin/vbzip2 /usr/bin/vbunzip2 /usr/bin/vbzcat /usr/share/man/man1/vorpa.1.gz \
  /usr/share/man/man1/vbzip2.1.gz /usr/share/man/man1/vbunzip2.1.gz /usr/share/man/man1/vbzcat.1.gz \
  /usr/share/bash-completion/completions/vorpa /usr/share/bash-completion/completions/vbzip2 \
  /usr/share/bash-completion/completions/vbunzip2 /usr/share/bash-completion/completions/vbzcat \
  $(debian_files vorpa)
# shellcheck disable=SC2046
check "libvorpa0 holds the library and its SONAME link" holds "${debs[1]}" \
  "$multiarch/libvorpa.so.$upstream_version" "$multiarch/libvorpa.so.0" $(debian_files libvorpa0)
# shellcheck disable=SC2046
check "libvorpa-dev holds the header, the link, pkg-config and CMake files" holds "${debs[2]}" \
  /usr/include/vorpa.h "$multiarch/libvorpa.so" "$multiarch/pkgconfig/vorpa.pc" \
  "$multiarch/cmake/Vorpa/VorpaConfig.cmake" "$multiarch/cmake/Vorpa/VorpaConfigVersion.cmake" \
  "$multiarch/cmake/Vorpa/VorpaTargets.cmake" "$multiarch/cmake/Vorpa/VorpaTargets-relwithdebinfo.cmake" \
  $(debian_files libvorpa-dev)
check "the man page is gzip'd, the links' pages lead to it" bash -c '
  dpkg-deb -c "$1" | grep -q "usr/share/man/man1/vbzip2.1.gz -> vorpa.1.gz" &&
  dpkg-deb --fsys-tarfile "$1" | tar -xOf - ./usr/share/man/man1/vorpa.1.gz | gzip -t' _ "${debs[0]}"

depends() { dpkg-deb -f "$1" Depends; }
check "libvorpa-dev depends on libvorpa0 (= $version)" \
  grep -qF "libvorpa0 (= $version)" <<<"$(depends "${debs[2]}")"
# The tool carries the library's code and is built without the window.
check "the tool does not link libvorpa.so, and vorpa does not depend on libvorpa0 (Depends: $(depends "${debs[0]}"))" \
  bash -c '! readelf -d "$1" | grep NEEDED | grep -q libvorpa && ! grep -q libvorpa <<<"$2"' \
  _ "$build_dir/vorpa" "$(depends "${debs[0]}")"
check "vorpa depends on no X11, Xft or fontconfig library" \
  bash -c '! grep -qiE "libx11|libxft|libfontconfig" <<<"$1"' _ "$(depends "${debs[0]}")"
check "the packaged tool needs no X11 library" \
  bash -c '! readelf -d "$1" | grep NEEDED | grep -qE "libX11|libXft|libfontconfig"' _ "$build_dir/vorpa"
check "libvorpa0's dependencies are computed (libbz2, libc6) and hold the window's (libx11-6)" \
  bash -c 'grep -q libbz2 <<<"$1" && grep -q libc6 <<<"$1" && grep -q libx11-6 <<<"$1"' \
  _ "$(depends "${debs[1]}")"
control() { dpkg-deb --ctrl-tarfile "$1" | tar -t | sed 's|^\./||' | grep -v '^$' | sort | tr '\n' ' '; }
check "libvorpa0 has shlibs, symbols and the ldconfig trigger, no maintainer script" \
  test "$(control "${debs[1]}")" = "control md5sums shlibs symbols triggers "
check "libvorpa0's trigger activates ldconfig" \
  grep -qx 'activate-noawait ldconfig' <<<"$(dpkg-deb -I "${debs[1]}" triggers)"
check "libvorpa0's symbols file names the four exports" test "$(dpkg-deb -I "${debs[1]}" symbols |
  awk '/@Base/ {print $1}' | tr '\n' ' ')" = \
  "CompressFile@Base CompressTarBZip@Base UncompressFile@Base UncompressTarBZip@Base "
# dpkg-gensymbols at its strictest: a symbol gone or added fails.
check "libvorpa0's symbols file is what the library exports" bash -c '
  work=$(mktemp -d) && trap "rm -rf \"\$work\"" EXIT && mkdir "$work/debian" &&
  printf "Source: vorpa\n\nPackage: libvorpa0\n" >"$work/debian/control" &&
  dpkg-deb -I "$1" symbols >"$work/symbols" &&
  cd "$work" && dpkg-gensymbols -c4 -plibvorpa0 "-v$2" "-e$3" -Isymbols -O/dev/null' \
  _ "${debs[1]}" "$upstream_version" "$(realpath "$build_dir/libvorpa.so.$upstream_version")"
for i in 0 1 2; do
  check "${packages[i]} names its Maintainer and Homepage" bash -c \
    'dpkg-deb -f "$1" Maintainer | grep -q "^Vorpa developers <.*@.*>$" && dpkg-deb -f "$1" Homepage | grep -q "^https://"' \
    _ "${debs[i]}"
done
# Debian's hardening flags: fortify at compile time, relro and bindnow at
# link time (lintian looks for relro; bindnow and fortify it only reports).
check "the package build compiles with _FORTIFY_SOURCE" \
  grep -q '^CMAKE_CXX_FLAGS:.*-D_FORTIFY_SOURCE=' "$build_dir/CMakeCache.txt"
for binary in "$build_dir/libvorpa.so" "$build_dir/vorpa"; do
  check "$(basename "$binary") is linked with relro and bindnow" bash -c \
    'readelf -lW "$1" | grep -q GNU_RELRO && readelf -d "$1" | grep -q "FLAGS.*BIND_NOW"' _ "$binary"
done
# Overrides only where a tag is wrong for us, each with its reason
# (packaging/debian/lintian-overrides).
lintian_log=$(mktemp)
if lintian --fail-on error,warning --no-tag-display-limit "${debs[@]}" >"$lintian_log" 2>&1; then
  lintian_status=0
else
  lintian_status=$?
  sed 's/^/  lintian: /' "$lintian_log" >&2
fi
rm -f "$lintian_log"
check "lintian reports no error and no warning" test "$lintian_status" -eq 0

# Before CPack strips them: the packaged library and tool hold no test seam.
check "the library and the tool carry no test seam" \
  bash tests/install/no_test_seams.sh nm "$build_dir/libvorpa.so" "$build_dir/vorpa"

if [ "$(id -u)" -ne 0 ]; then
  echo "test-packages: not root: the packages are built and checked, not installed" >&2
  finish
fi
for package in "${packages[@]}"; do
  if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q installed; then
    echo "test-packages: $package is installed already; remove it first (dpkg --purge $package)" >&2
    exit 1
  fi
done

# What the packages would put on disk and was not there before must be gone
# again after the purge.
new_paths=()
while read -r path; do
  [ -e "$path" ] || [ -L "$path" ] || new_paths+=("$path")
done < <(for deb in "${debs[@]}"; do dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|; s|/$||'; done | sort -u)

check "the packages add files that are not on disk yet" test ${#new_paths[@]} -gt 0

purge() { dpkg --purge "${packages[@]}" >/dev/null 2>&1 || true; }
trap purge EXIT
dpkg -i "${debs[@]}" >/dev/null

work=$(mktemp -d "${TMPDIR:-/tmp}/vorpa-packages.XXXXXX")
trap 'purge; rm -rf "$work"' EXIT
check "vorpa is on PATH at /usr/bin/vorpa" test "$(command -v vorpa)" = /usr/bin/vorpa

# The installed tool on a small folder: backup, list, restore, compare.
mkdir -p "$work/sample/Unterordner ä"
cp README.md "$work/sample/"
printf 'Grüße\n' >"$work/sample/Unterordner ä/Grüße.txt"
: >"$work/sample/leer.txt"
check "the installed vorpa backs up a folder" \
  vorpa backup -q -r "$work/sample" "$work/sample-backup"
check "the installed vorpa lists it" \
  grep -q 'Unterordner ä/Grüße.txt' <<<"$(vorpa list "$work/sample-backup.pak.bz2")"
check "the installed vorpa restores it" \
  vorpa restore -q "$work/sample-backup.pak.bz2" "$work/restored"
check "the restored folder equals the sample" diff -r "$work/sample" "$work/restored"
check "the installed vorpa verifies it" \
  bash -c 'vorpa verify -q "$1" "$2" >/dev/null' _ "$work/sample-backup.pak.bz2" "$work/restored"

# The C consumer against the installed development files, both ways.
libdir=$(dirname "$(dpkg -L libvorpa0 | grep '/libvorpa\.so\.0$')")
check "the C consumer builds and runs against the installed libvorpa-dev" \
  env VORPA_INSTALLED_PREFIX=/usr VORPA_LIBDIR="${libdir#/usr/}" VORPA_VERSION="$upstream_version" \
  VORPA_MAN_PAGE=yes CONSUMER_SOURCE="$source_dir/tests/consumer/consumer.c" CONSUMER_FLAGS= \
  CMAKE_COMMAND=cmake CMAKE_GENERATOR=Ninja CMAKE_MAKE_PROGRAM= CC="${CC:-cc}" \
  bash tests/consumer/installed_tree_test.sh

if command -v man >/dev/null; then
  check "man -w vorpa finds the installed page" test "$(man -w vorpa)" = /usr/share/man/man1/vorpa.1.gz
  check "man -w vbzip2 finds the tool's page through the link" test "$(man -w vbzip2)" = /usr/share/man/man1/vorpa.1.gz
else
  check "the man page is installed" test -f /usr/share/man/man1/vorpa.1.gz
fi
check "bash-completion loads the installed completion on demand" bash --norc -c '
  source /usr/share/bash-completion/bash_completion || exit 1
  _completion_loader vorpa  # 124 when it loaded one: "try again"
  complete -p vorpa | grep -q "_vorpa"'

# The bzip2 links, in a pipe.
check "the installed vbzip2, vbunzip2 and vbzcat compress and decompress" bash -c '
  test "$(printf "Grüße\n" | vbzip2 | vbzcat)" = "Grüße" &&
  vbzip2 -k "$1/sample/leer.txt" && vbunzip2 -f "$1/sample/leer.txt.bz2"' _ "$work"

# Purge, and nothing of ours is left.
listed=$(dpkg -L "${packages[@]}")
check "dpkg -L lists the installed tool" grep -qx /usr/bin/vorpa <<<"$listed"
for link in vbzip2 vbunzip2 vbzcat; do
  check "dpkg -L lists the link $link" grep -qx "/usr/bin/$link" <<<"$listed"
done
dpkg --purge "${packages[@]}" >/dev/null
for package in "${packages[@]}"; do
  check "$package is gone from dpkg's database" \
    bash -c '! dpkg-query -W -f="\${Status}" "$1" 2>/dev/null | grep -q installed' _ "$package"
done
left=()
for path in "${new_paths[@]}"; do
  if [ -e "$path" ] || [ -L "$path" ]; then left+=("$path"); fi
done
check "the purge leaves nothing of ours on disk${left:+ (left: ${left[*]})}" test ${#left[@]} -eq 0
finish
