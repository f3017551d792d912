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
  bool bStandardOutput = false;  // -c
  unsigned nThreads = 1;
};

// `failure` names what the notifications do not (a full disk, no memory).
std::int32_t RunFileOperation(const std::u16string& source, const FileOperation& operation,
                              const ProgressFeed& feed, EngineFailure& failure);

}  // namespace vorpa::tool
