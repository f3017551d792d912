// The tool's restore: the archive decompressed in parallel into an unnamed
// temporary file, the whole package checked in one pass before the first
// entry is written (a damaged package writes nothing), then each entry
// copied straight from that file into place, as the restore export places
// and replaces files. Every restored file is on disk before it returns 0,
// with one flush of the file system instead of one per file.
#pragma once

#include <string>

#include "tool/restore_selection.h"

namespace vorpa::cli {

class CProgressLine;

struct StreamingRestoreOptions {
  bool bQuiet = false;
  unsigned nThreads = 1;
  bool bVerbose = false;    // each file written or left named on standard error
  bool bApplyTimes = true;  // the stored last-write and access times; --no-times: the restore's
  tool::RestoreChoice choice;
  CProgressLine* pLine = nullptr;  // fed the phases and their 64-bit counts
};

// Results, those of the restore export (the command exits 2 for any but 0): 0; 2 when the archive
// cannot be read or decompressed; 3 when it holds no valid package; 4 when an entry could not be
// written (each is named) or the files could not be flushed.
int RestoreStreaming(const std::u16string& archive, const std::u16string& folder,
                     const StreamingRestoreOptions& options);

}  // namespace vorpa::cli
