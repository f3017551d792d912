// Stores a backup plan's files as a package into a byte sink, one file at a
// time: each is opened with writers kept out, as the collection captures
// files, and read in chunks, so no more than a chunk is held. Package layer.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "package/backup_plan.h"
#include "platform/byte_stream.h"

namespace vorpa {

// A planned file that changed between the plan and its storing. The
// package's count was written already, so its record is written all the
// same: empty when it could not be opened, padded with zero bytes when it
// shrank while it was read.
struct ChangedFile {
  enum class Change { kNotOpened, kShrank };
  std::u16string strPath;
  Change change;
  int nOsError = 0;                 // kNotOpened: why
  std::uint64_t nMissingBytes = 0;  // kShrank: how many were padded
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
