// The tool's backup: the archive's temporary file opened first (so a
// TARGET that cannot be created fails before the walk), the folder walked
// into a plan, every planned file
// streamed as a package record straight into the parallel compressor, the
// archive put in place only when complete. No record ever holds bytes its
// file did not hold: a file that is replaced or changes while it is read
// is left out by starting once more without it; should that pass meet such
// a file again, nothing is put in place. The same package bytes as the
// backup export's, with memory that does not grow with the files' sizes.
// It prints nothing: it returns what happened and tells its progress.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "package/backup_plan.h"
#include "package/plan_store.h"
#include "tool/failure_reason.h"

namespace vorpa::tool {

// Told on the caller's thread as the backup goes.
class IBackupEvents {
 public:
  virtual ~IBackupEvents() = default;
  // The walk found this many files and bytes so far.
  virtual void Collecting(std::uint64_t files, std::uint64_t bytes) = 0;
  // The plan is made: this many files and bytes are to be stored.
  virtual void Planned(std::uint64_t files, std::uint64_t bytes) = 0;
  // `path`'s record is complete; `stored` records so far.
  virtual void Stored(const std::u16string& path, std::uint64_t stored) = 0;
  // Planned bytes taken by the compressor of `total`.
  virtual void Compressed(std::uint64_t consumed, std::uint64_t total) = 0;
};

struct StreamingBackupOptions {
  bool bRecurse = true;
  unsigned nThreads = 1;
  bool bDryRun = false;  // the plan only; nothing written
  // False: the archive takes its name only while no file has it (checked
  // again as it is put in place), so an existing one is never replaced.
  bool bReplace = true;
  // kFollow: what links lead to is stored, as tar -h does.
  platform::LinkRule links = platform::LinkRule::kNeverFollow;
  bool bOneFileSystem = false;  // no sub-folder on another device entered
  CBackupPlan::Exclusion exclude;
};

enum class BackupStatus {
  kWritten,            // the archive is in place (see the files left out)
  kPlanned,            // a dry run: nothing written
  kNotWalked,          // the folder cannot be walked
  kArchiveNotCreated,  // `reason`; before the walk (a dry run too, which creates nothing)
  kArchiveNotWritten,  // `reason`: the archive's writes failed
  kCompressionFailed,  // `reason`: the engine or the memory
  kChangedTwice,       // files changed while read, and again once the backup ran without them
};

struct BackupOutcome {
  BackupStatus status = BackupStatus::kWritten;
  Reason reason;
  std::vector<LeftOutFile> leftOut;  // by the plan
  PassedOverCounts passedOver;
  // Between the plan and their storing, or while read: left out by running
  // the backup once more without them (every pass's, in order).
  std::vector<ChangedFile> changed;
  std::vector<std::u16string> planned;  // a dry run: each file's path below the folder
  // The archive being written and the one at its name, met by the walk
  // (by their full paths) and never stored in it.
  std::vector<std::u16string> archivesMet;
  // The archive keeps an account of the tree after its package (links,
  // folders, modes, owners, exact times): where the platform has them.
  bool bTreeKept = false;
  std::uint64_t nFiles = 0;  // planned
  std::uint64_t nBytes = 0;  // planned

  bool IsWhole() const { return leftOut.empty() && changed.empty(); }
};

BackupOutcome BackUpStreaming(const std::u16string& folder, const std::u16string& archive,
                              const StreamingBackupOptions& options, IBackupEvents& events);

}  // namespace vorpa::tool
