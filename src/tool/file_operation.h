// compress and uncompress of one file: through the exports on one thread
// (the library's own codec), through the parallel engine above, or wherever
// -o or -c send the output; the same bytes either way. The output gets the
// source's times and mode. Returns the exports' result code.
#pragma once

#include <cstdint>
#include <string>

#include "tool/engine_file.h"

namespace vorpa::tool {

struct FileOperation {
  bool bCompress = true;
  std::u16string strTarget;      // the output file, as decided
  bool bExplicitTarget = false;  // -o: `strTarget` rather than the derived name
  bool bStandardOutput = false;  // -c, or a filter
  bool bStandardInput = false;   // the source is standard input (a filter); its name is unused
  bool bTestOnly = false;        // -t / test: decompress and check, write nothing
  int nLevel = 9;                // 1..9: blocks of 100,000 x N bytes, as bzip2 -N
  bool bKeepPartial = true;      // false (the tool): a failed output leaves no file where none was
  bool bOnlyWhereFree = false;   // the output replaces no file (no -f), to the very end
  bool bBzip2Verdict = false;    // decompressing as bzip2 -d judges (see FileOperationNotes)
  unsigned nThreads = 1;
};

// What a file operation found besides its result code.
struct FileOperationNotes {
  bool bTrailingGarbage = false;  // decompressing: bytes after the last stream that begin none
};

// `failure` names what the notifications do not (a full disk, no memory).
std::int32_t RunFileOperation(const std::u16string& source, const FileOperation& operation,
                              const ProgressFeed& feed, EngineFailure& failure,
                              FileOperationNotes* notes = nullptr);

}  // namespace vorpa::tool
