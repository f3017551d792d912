// Stores a backup plan's files as a package into a byte sink, one file at a
// time: each is opened beneath the plan's folder with writers kept out, as
// the collection captures files, checked to be the file the plan saw, and
// read in chunks, so no more than a chunk is held. Package layer.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "package/backup_plan.h"
#include "platform/byte_stream.h"

namespace vorpa {

// A planned file that changed between the plan and its storing, or while
// it was read. The package's count was written already, so its record is
// written all the same, and holds nothing of the file's bytes as they are
// (empty, or zeros where it came up short): a package that holds such a
// record must never be kept (the backup starts again without the file).
struct ChangedFile {
  enum class Change {
    kNotOpened,  // nOsError says why
    kReplaced,   // another file, a link or no regular file is at the path now
    kChanged,    // grew, shrank or was written while it was read
  };
  std::u16string strPath;
  Change change;
  int nOsError = 0;
};

struct PlanStoreReport {
  std::vector<ChangedFile> changed;
  std::uint64_t nBytesStored = 0;  // contents only
};

// Called after each file's record is complete, with its path and size.
using StoredFileHook = std::function<void(const std::u16string& path, std::uint64_t size)>;

// Raises what the sink raises; a file that fails while it is read counts as
// shrunk at that point.
PlanStoreReport StorePlan(const CBackupPlan& plan, platform::IByteSink& sink,
                          const StoredFileHook& stored);

}  // namespace vorpa
