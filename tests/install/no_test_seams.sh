#!/usr/bin/env bash
# What we ship is built without the test seams (platform/file_faults.h,
# system.h, timer_seam.h): fails, naming each file and the seam symbols in
# it, when one of FILE... carries any. A file without our platform's symbols
# (stripped, or not ours) fails too, so that it cannot pass unseen.
# Usage: no_test_seams.sh NM FILE...
set -euo pipefail
nm=$1
shift
seams='Seam|FileFault|ActiveFault|FileOperationFails|OpenFileCount|NoteFileOpened|NoteFileClosed|g_openFiles'
status=0
for file in "$@"; do
  symbols=$("$nm" -C "$file")
  if ! grep -q 'vorpa::platform::' <<<"$symbols"; then
    echo "$file: no symbol of the platform to look at" >&2
    status=1
  elif found=$(grep -E "$seams" <<<"$symbols"); then
    echo "$file carries test seams:" >&2
    echo "$found" >&2
    status=1
  else
    echo "$file: no test seam"
  fi
done
exit $status
