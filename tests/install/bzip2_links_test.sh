#!/usr/bin/env bash
# cmake --install of the tool's component: vbzip2, vbunzip2 and vbzcat are
# links to vorpa beside it, and each does by its name what bzip2, bunzip2
# and bzcat do.
# Usage: bzip2_links_test.sh BUILD_DIR
set -euo pipefail
build=$1
root=$(mktemp -d "${TMPDIR:-/tmp}/vorpa-links.XXXXXX")
trap 'rm -rf "$root"' EXIT
cmake --install "$build" --prefix "$root/usr" --component Tool >/dev/null
bin=$root/usr/bin
failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}
for link in vbzip2 vbunzip2 vbzcat; do
  [ "$(readlink "$bin/$link")" = vorpa ] || fail "$link is no link to vorpa"
done
seq 1 100000 >"$root/a"
cp "$root/a" "$root/expected"
"$bin/vbzip2" "$root/a" || fail "vbzip2 exits with $?"
[ ! -e "$root/a" ] && [ -f "$root/a.bz2" ] || fail "vbzip2 did not replace a by a.bz2"
cmp -s <("$bin/vbzcat" "$root/a.bz2") "$root/expected" || fail "vbzcat wrote other bytes"
[ -f "$root/a.bz2" ] || fail "vbzcat removed its input"
"$bin/vbunzip2" "$root/a.bz2" || fail "vbunzip2 exits with $?"
cmp -s "$root/a" "$root/expected" || fail "vbunzip2 wrote other bytes"
[ ! -e "$root/a.bz2" ] || fail "vbunzip2 left its input"
if [ "$failures" -ne 0 ]; then
  echo "$failures link check(s) failed"
  exit 1
fi
echo "bzip2 links: vbzip2, vbunzip2 and vbzcat installed and working"
