#!/usr/bin/env bash
# Installs what is missing, builds, and runs the tool on a small sample
# folder: backs it up, lists and verifies the archive, restores it into a
# fresh folder and compares that with the original.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
tool=$PWD/${BUILD_DIR:-build}/vorpa
demo=$(mktemp -d "${TMPDIR:-/tmp}/vorpa-demo-XXXXXX")
sample=$demo/sample
mkdir -p "$sample/docs" "$sample/Unterordner ä/tiefer"

# A few real files: some package documentation, this README, a file with
# umlauts in its name and contents, and an empty one.
count=0
for doc in /usr/share/doc/*/copyright; do
  package=$(basename "$(dirname "$doc")")
  cp -p "$doc" "$sample/docs/$package.copyright"
  count=$((count + 1))
  [ "$count" -ge 4 ] && break
done
cp -p README.md "$sample/README.md"
printf 'Grüße aus dem Unterordner.\n' >"$sample/Unterordner ä/Grüße.txt"
: >"$sample/Unterordner ä/tiefer/leer"

run() {
  echo "== vorpa $*"
  "$tool" "$@"
}
run backup "$sample/" "$demo/sample.pak.bz2" --recursive
run list "$demo/sample.pak.bz2"
run verify "$demo/sample.pak.bz2" "$sample"
run restore "$demo/sample.pak.bz2" "$demo/restored"
echo "== diff -r sample restored"
diff -r "$sample" "$demo/restored"
bzip2 -t "$demo/sample.pak.bz2"

echo
echo "The restored folder matches the original; bzip2 -t accepts the archive."
echo "  sample folder:   $sample"
echo "  archive:         $demo/sample.pak.bz2"
echo "  restored folder: $demo/restored"
echo "  the tool:        $tool (library: $(dirname "$tool")/libvorpa.so)"
