// The tool's restore, one pass and all or nothing: the parallel decoder's
// verified blocks flow straight into the package reader (no decompressed
// copy; the header is checked on the first bytes; a package file is read as
// it is, as list and verify read it), each entry is staged in
// its final folder as it arrives, and only once the whole archive has
// checked out do the staged files take their names, as the restore export
// places and replaces files. Any failure before that (damage anywhere, a
// full disk) leaves the target as it was. Every restored file is on disk
// before it reports success, with one flush of the file system instead of
// one per file. "-" reads standard input. It prints nothing: it returns
// what happened and tells its progress.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/parallel_decompressor.h"
#include "tool/failure_reason.h"
#include "tool/restore_selection.h"

namespace vorpa::tool {

// Told on the caller's thread as the restore goes.
class IRestoreEvents {
 public:
  virtual ~IRestoreEvents() = default;
  // Archive bytes decompressed of its size (0: not known, as for a pipe).
  virtual void Decompressing(std::uint64_t consumed, std::uint64_t size) = 0;
  virtual void Checking() = 0;
  // What became of the entry that would be written to `path` (every fate
  // but kNotSelected); `written` only for kWrite: false when it failed.
  virtual void Placed(const std::u16string& path, EntryFate fate, bool bWritten) = 0;
  // As each staged entry takes its name, once the archive checked out:
  // entries written of `count`, their bytes, and entries placed of `count`.
  virtual void Writing(const std::u16string& path, std::uint64_t written, std::uint64_t count,
                       std::uint64_t bytes, std::uint64_t read, std::uint64_t size) = 0;
};

struct StreamingRestoreOptions {
  unsigned nThreads = 1;
  bool bApplyTimes = true;  // the stored last-write and access times; false: the restore's
  RestoreChoice choice;
  bool bTargetCreated = false;  // the target was made for this restore: it goes if it fails
  // As tar's options: the stored owners and modes are not given back even
  // as root (owners left as they come; modes less the umask and setuid).
  bool bNoSameOwner = false;
  bool bNoSamePermissions = false;
  // --strip-components: levels dropped from every entry's folder before it
  // is selected and placed; an entry with fewer is left out.
  unsigned nStripLevels = 0;
};

enum class RestoreStatus {
  kRestored,             // every selected entry written (see `failed`)
  kArchiveNotOpened,     // `reason`
  kNoTemporaryFile,      // nothing could be made in the temporary folder
  kNotDecompressed,      // `detail` says how the bzip2 data fails
  kTemporaryNotWritten,  // `reason`: the archive's reads
  kDecompressionFailed,  // `reason`: the engine or the memory
  kNoPackage,            // no valid package inside
  kNotFlushed,           // the restored files could not be flushed to disk
  kNotStaged,            // the entry last in `failed` could not be written: nothing restored
  kSupplementDamaged,    // the account of the tree behind the package does not read whole
};

struct EntryFailure {
  // kSameFile: an earlier entry's path names the same file there (the
  // target ignores case), and that entry stays.
  // kNodeNotMade: a link or folder of the tree's account, or a file's
  // owner, mode or times from it, could not be given (`nOsError`).
  enum class Cause {
    kOutside,
    kNameTooLong,
    kNotCreated,
    kNotWritten,
    kNotInArchive,
    kSameFile,
    kNodeNotMade
  };
  std::u16string strPath;  // where it would have been written; a member as given
  Cause cause;
  int nOsError = 0;  // kNotCreated, kNotWritten
};

struct RestoreOutcome {
  RestoreStatus status = RestoreStatus::kRestored;
  Reason reason;
  engine::CParallelDecompressor::Result detail = engine::CParallelDecompressor::Result::kOk;
  std::vector<EntryFailure> failed;  // in the order met; members not found last
  bool bTargetChanged = false;       // a file took its name (false: the target is as it was)
  std::uint64_t nWritten = 0;
  std::uint64_t nBytes = 0;

  bool IsWhole() const { return status == RestoreStatus::kRestored && failed.empty(); }
};

RestoreOutcome RestoreStreaming(const std::u16string& archive, const std::u16string& folder,
                                const StreamingRestoreOptions& options, IRestoreEvents& events);

}  // namespace vorpa::tool
