#include "tool/streaming_restore.h"

#include <new>
#include <optional>

#include "package/extraction.h"
#include "package/image_rule.h"
#include "package/package_reader.h"
#include "package/placed_paths.h"
#include "platform/filesystem.h"
#include "platform/name_case.h"
#include "platform/path.h"
#include "tool/package_file.h"
#include "tool/stored_times.h"

namespace vorpa::tool {
namespace {

using platform::CFile;
using Cause = EntryFailure::Cause;

// One entry into place; why it could not be written, if it could not.
std::optional<EntryFailure> RestoreEntry(CPackageReader& reader, const EntryRecord& head,
                                         CFile& package, const std::u16string& target,
                                         const std::u16string& path,
                                         platform::CBeneathFolders& folders, bool bTimes) {
  int osError = 0;
  const std::uint64_t offset = reader.ContentsOffset();
  const std::uint64_t size = reader.ContentsLeft();
  try {
    const ExtractRefusal refusal = ExtractFile(
        {target, head.strName, head.strFolder, true, platform::Durability::kDeferred, &folders},
        [&](CFile& file) {
          file.CopyFrom(package, offset, size);
          // Set on the complete file before it takes its name; where the
          // system refuses, it keeps the time of the restore.
          if (bTimes) platform::ApplyFileTimes(file, StoredTimesOf(head.times));
        },
        osError);
    if (refusal == ExtractRefusal::kOutside) return EntryFailure{path, Cause::kOutside};
    if (refusal == ExtractRefusal::kNotCreated) {
      return EntryFailure{path, Cause::kNotCreated, osError};
    }
    return std::nullopt;
  } catch (const platform::CFileException& failure) {
    return EntryFailure{path, Cause::kNotWritten, failure.OsError()};
  }
}

std::u16string EntryPath(const std::u16string& target, const EntryRecord& head) {
  return platform::WithSeparator(target) + head.strFolder + head.strName;
}

void ExtractAll(CFile& package, const std::u16string& target,
                const StreamingRestoreOptions& options, IRestoreEvents& events,
                RestoreOutcome& outcome) {
  package.Seek(0);
  CPackageReader reader(package);
  if (!reader.Start()) {  // checked before: cannot happen
    outcome.status = RestoreStatus::kNoPackage;
    return;
  }
  CRestoreSelection selection(options.choice);
  const std::uint64_t packageSize = package.GetLength();
  platform::CBeneathFolders folders(platform::WithSeparator(target));
  CPlacedPaths placed(platform::FolderIgnoresCase(target));
  while (reader.HasNext()) {
    const EntryRecord head = reader.NextHead();
    const std::u16string path = EntryPath(target, head);
    const EntryFate fate = selection.FateOf(head, path);
    if (fate != EntryFate::kWrite) {
      if (fate != EntryFate::kNotSelected) events.Placed(path, fate, false);
      continue;
    }
    const std::uint64_t end = reader.ContentsOffset() + reader.ContentsLeft();
    // Counted as restored, as the library's restore counts it; told as left.
    std::optional<EntryFailure> failure;
    bool bImageLeft = false;
    if (!placed.Claim(head.strFolder, head.strName)) {
      failure = EntryFailure{path, Cause::kSameFile};
    } else {
      bImageLeft = IsImageAlreadyThere(head.strName, head.strFolder, head.nSize, target);
      if (!bImageLeft) {
        failure = RestoreEntry(reader, head, package, target, path, folders, options.bApplyTimes);
      }
    }
    events.Placed(path, bImageLeft ? EntryFate::kKeptImage : fate, !failure && !bImageLeft);
    if (failure) {
      outcome.failed.push_back(std::move(*failure));
    } else {
      ++outcome.nWritten;
      outcome.nBytes += static_cast<std::uint64_t>(head.nSize);
    }
    events.Writing(path, outcome.nWritten, static_cast<std::uint64_t>(reader.GetCount()),
                   outcome.nBytes, end, packageSize);
  }
  for (const std::u16string& member : selection.Unmatched()) {
    outcome.failed.push_back({member, Cause::kNotInArchive});
  }
  package.Close();  // gone before the flush, which would write it out for nothing
  if (!platform::FlushFileSystemOf(target)) outcome.status = RestoreStatus::kNotFlushed;
}

RestoreOutcome Restore(const std::u16string& archivePath, const std::u16string& target,
                       const StreamingRestoreOptions& options, IRestoreEvents& events) {
  CFile package;
  const auto decoding = [&events](std::uint64_t consumed, std::uint64_t size) {
    events.Decompressing(consumed, size);
  };
  const PackageFileResult decoded =
      DecompressToPackageFile(archivePath, options.nThreads, package, decoding);
  RestoreOutcome outcome;
  if (decoded.outcome == PackageFileOutcome::kNoTemporaryFile) {
    outcome.status = RestoreStatus::kNoTemporaryFile;
    return outcome;
  }
  if (decoded.outcome == PackageFileOutcome::kNotDecompressed) {
    outcome.status = RestoreStatus::kNotDecompressed;
    outcome.detail = decoded.detail;
    return outcome;
  }
  events.Checking();
  if (!IsValidPackage(package)) {
    outcome.status = RestoreStatus::kNoPackage;
    return outcome;
  }
  ExtractAll(package, target, options, events, outcome);
  return outcome;
}

RestoreOutcome Failed(RestoreStatus status, Reason reason) {
  RestoreOutcome outcome;
  outcome.status = status;
  outcome.reason = std::move(reason);
  return outcome;
}

}  // namespace

RestoreOutcome RestoreStreaming(const std::u16string& archivePath, const std::u16string& folder,
                                const StreamingRestoreOptions& options, IRestoreEvents& events) {
  CFile archive;
  if (!archive.OpenForReading(archivePath, platform::ShareMode::kRead)) {
    return Failed(RestoreStatus::kArchiveNotOpened, Reason::System(archive.LastOpenError()));
  }
  try {
    archive.Close();
    return Restore(archivePath, folder, options, events);
  } catch (const platform::CFileException& failure) {
    return Failed(RestoreStatus::kTemporaryNotWritten, ReasonOf(failure));
  } catch (const std::bad_alloc& failure) {
    return Failed(RestoreStatus::kDecompressionFailed, ReasonOf(failure));
  } catch (const engine::CEngineError& failure) {
    return Failed(RestoreStatus::kDecompressionFailed, ReasonOf(failure));
  }
}

}  // namespace vorpa::tool
