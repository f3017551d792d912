// The tool's backup: the folder walked into a plan, every planned file
// streamed as a package record straight into the parallel compressor, the
// archive put in place only when complete. The same package bytes as the
// backup export's, with memory that does not grow with the files' sizes.
#pragma once

#include <string>

#include "package/backup_plan.h"

namespace vorpa::cli {

class CProgressLine;

struct StreamingBackupOptions {
  bool bRecurse = true;
  bool bQuiet = false;
  bool bIgnoreFailedRead = false;  // files left out are warnings: exit 0
  unsigned nThreads = 1;
  bool bVerbose = false;  // each stored file named on standard error
  bool bDryRun = false;   // the plan shown on standard output; nothing written
  CBackupPlan::Exclusion exclude;
  CProgressLine* pLine = nullptr;  // fed the phases and their 64-bit counts
};

// Results (the command exits 2 for any but 0): 0; 2 when a file was left out (unless ignored) or
// the folder cannot be walked; 3 when the archive cannot be written; 4 when compressing fails.
int BackUpStreaming(const std::u16string& folder, const std::u16string& archive,
                    const StreamingBackupOptions& options);

}  // namespace vorpa::cli
