#!/usr/bin/env bash
# Installs what is missing, builds, and runs the tool on a small sample:
# compresses a copy of the README and restores it, checking it byte for byte.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
tool=$PWD/${BUILD_DIR:-build}/vorpa
sample=$(mktemp -d "${TMPDIR:-/tmp}/vorpa-demo-XXXXXX")
cp README.md "$sample/sample.txt"
cp README.md "$sample/original.txt"

echo "== vorpa compress $sample/sample.txt"
"$tool" compress "$sample/sample.txt"
rm "$sample/sample.txt"
echo "== vorpa uncompress $sample/sample.txt.bz2"
"$tool" uncompress "$sample/sample.txt.bz2"
cmp "$sample/sample.txt" "$sample/original.txt"
bzip2 -t "$sample/sample.txt.bz2"
echo
ls -l "$sample"
echo "The restored sample.txt matches the original; bzip2 -t accepts sample.txt.bz2."
echo "Everything is in $sample; the tool is $tool."
