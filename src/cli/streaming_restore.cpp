/*
 * Restores an archive in stages: a trial open, decompression into a temporary package file, a
 * check of that whole file, then extraction entry by entry. RestoreStreaming does the trial open
 * and turns exceptions into messages and statuses, Restore runs the stages and stops at the first
 * that fails, and ExtractAll walks the entries. Extraction is more lenient than the stages before
 * it: an entry that cannot be written is named and counted, and the walk goes on. The package file
 * is owned by Restore and lent to ExtractAll, which closes it after the last entry.
 */
#include "cli/streaming_restore.h"

#include <new>

#include "cli/backup_messages.h"
#include "cli/console.h"
#include "cli/outcome_words.h"
#include "cli/progress_line.h"
#include "cli/progress_words.h"
#include "notify/notifications.h"
#include "notify/registry.h"
#include "package/extraction.h"
#include "package/image_rule.h"
#include "package/package_reader.h"
#include "platform/filesystem.h"
#include "platform/path.h"
#include "platform/system.h"
#include "tool/package_file.h"
#include "tool/stored_times.h"

namespace vorpa::cli {
namespace {

constexpr int kNotDecompressed = 2;
constexpr int kNoPackage = 3;
constexpr int kEntriesFailed = 4;

using platform::CFile;

// One entry into place; the reason when it could not be written.
std::optional<std::string> RestoreEntry(CPackageReader& reader, const EntryRecord& head,
                                        CFile& package, const std::u16string& target,
                                        platform::CBeneathFolders& folders, bool bTimes) {
  // An image that is already there returns no reason, so the caller counts it and its size as
  // written.
  if (IsImageAlreadyThere(head.strName, head.strFolder, head.nSize, target)) return std::nullopt;
  int osError = 0;
  // Taken before the extraction starts; the lambda below copies exactly this range of the package
  // file.
  const std::uint64_t offset = reader.ContentsOffset();
  const std::uint64_t size = reader.ContentsLeft();
  try {
    // Durability is deferred for each file because ExtractAll flushes the whole file system once
    // at the end. `folders` is shared by all entries of one restore.
    const ExtractRefusal refusal = ExtractFile(
        {target, head.strName, head.strFolder, true, platform::Durability::kDeferred, &folders},
        [&](CFile& file) {
          file.CopyFrom(package, offset, size);
          // Set on the complete file before it takes its name; where the
          // system refuses, it keeps the time of the restore.
          if (bTimes) platform::ApplyFileTimes(file, tool::StoredTimesOf(head.times));
        },
        osError);
    if (refusal == ExtractRefusal::kOutside) return "leads outside the folder; not written";
    if (refusal == ExtractRefusal::kNotCreated) {
      return "cannot be created: " + platform::SystemErrorText(osError);
    }
    return std::nullopt;
  } catch (const platform::CFileException& failure) {
    // Caught here and not further out, so that a failed write costs this entry only.
    return "cannot be written: " + platform::SystemErrorText(failure.OsError());
  }
}

std::u16string EntryPath(const std::u16string& target, const EntryRecord& head) {
  // Folder and name are joined with nothing between them, so `strFolder` has to be empty or end in
  // a separator.
  return platform::WithSeparator(target) + head.strFolder + head.strName;
}

// Names what a verbose restore did with an entry, or why it left it.
void TellFate(const StreamingRestoreOptions& options, tool::EntryFate fate,
              const std::u16string& path) {
  // Entries outside the selection stay unmentioned even in a verbose run; a written entry gets its
  // bare path, one that was left gets its reason as well.
  if (!options.bVerbose || fate == tool::EntryFate::kNotSelected) return;
  const char* why = fate == tool::EntryFate::kKeptExisting ? ": exists; left as it is"
                    : fate == tool::EntryFate::kKeptNewer  ? ": newer than the stored one; left"
                    : fate == tool::EntryFate::kKeptUnknownTime
                        ? ": the stored time is unknown; left"
                        : "";
  Tell(options.bQuiet, Shown(path) + why + "\n");
}

int ExtractAll(CFile& package, const std::u16string& target,
               const StreamingRestoreOptions& options) {
  package.Seek(0);
  CPackageReader reader(package);
  if (!reader.Start()) return kNoPackage;  // checked before: cannot happen
  // FateOf is asked about each entry, skipped ones included, before Unmatched is read; asked
  // earlier, Unmatched could name members that appear later in the package.
  tool::CRestoreSelection selection(options.choice);
  const std::uint64_t packageSize = package.GetLength();
  std::uint64_t written = 0;
  std::uint64_t bytes = 0;
  int failed = 0;
  platform::CBeneathFolders folders(platform::WithSeparator(target));
  while (reader.HasNext()) {
    const EntryRecord head = reader.NextHead();
    const std::u16string path = EntryPath(target, head);
    const tool::EntryFate fate = selection.FateOf(head, path);
    if (fate != tool::EntryFate::kWrite) {
      TellFate(options, fate, path);
      continue;
    }
    // Progress is measured by position in the package, not by bytes written. Contents at offset
    // 600 with 200 bytes left in a package of 1000 show as 800 of 1000, and entries skipped before
    // them are covered by the same figure.
    const std::uint64_t end = reader.ContentsOffset() + reader.ContentsLeft();
    if (auto reason = RestoreEntry(reader, head, package, target, folders, options.bApplyTimes)) {
      Tell(options.bQuiet, "vorpa: " + Shown(path) + ": " + *reason + "\n");
      ++failed;
    } else {
      TellFate(options, fate, path);
      ++written;
      bytes += static_cast<std::uint64_t>(head.nSize);
    }
    if (options.pLine) {
      // GetCount is the reader's count, not the number selected, so `written` can end below it
      // when entries are skipped or fail.
      options.pLine->Show(progress_words::WritingFiles(written, reader.GetCount(), bytes, path),
                          end, packageSize);
    }
  }
  // A member asked for by name that matched nothing counts as a failure, so the result is 4 even
  // when every other entry was written.
  for (const std::u16string& member : selection.Unmatched()) {
    Tell(options.bQuiet, "vorpa: " + Shown(member) + ": not found in the archive\n");
    ++failed;
  }
  package.Close();  // gone before the flush, which would write it out for nothing
  // Runs even when entries failed, since the others were written with deferred durability and
  // still need it. A failed flush gives 4 whatever the count of failures.
  if (!platform::FlushFileSystemOf(target)) {
    Tell(options.bQuiet,
         "vorpa: " + Shown(target) + ": the restored files could not be flushed to disk\n");
    return kEntriesFailed;
  }
  return failed > 0 ? kEntriesFailed : 0;
}

int Restore(const std::u16string& archivePath, const std::u16string& target,
            const StreamingRestoreOptions& options) {
  CFile package;
  CProgressLine* pLine = options.pLine;
  const auto decoding = [pLine](std::uint64_t consumed, std::uint64_t size) {
    if (pLine) pLine->Show(progress_words::kDecompressing, consumed, size);
  };
  const tool::PackageFileResult decoded =
      tool::DecompressToPackageFile(archivePath, options.nThreads, package, decoding);
  // The message names the temporary folder here and the archive in the next case, because a
  // different place is at fault.
  if (decoded.outcome == tool::PackageFileOutcome::kNoTemporaryFile) {
    Tell(options.bQuiet, "vorpa: " + Shown(platform::GetTempFolder()) +
                             ": no private temporary file can be made there\n");
    return kNotDecompressed;
  }
  if (decoded.outcome == tool::PackageFileOutcome::kNotDecompressed) {
    Tell(options.bQuiet,
         "vorpa: " + Shown(archivePath) + ": " + DecompressionFailureText(decoded.detail) + "\n");
    return kNotDecompressed;
  }
  if (pLine) pLine->ShowUncounted(progress_words::kChecking);
  // This pass moves through the same file that is extracted afterwards, which is why ExtractAll
  // starts by seeking back to 0.
  if (!IsValidPackage(package)) {
    Tell(options.bQuiet, "vorpa: " + Shown(archivePath) +
                             ": no valid package (damaged, truncated, or of another version); "
                             "nothing restored\n");
    return kNoPackage;
  }
  return ExtractAll(package, target, options);
}

}  // namespace

int RestoreStreaming(const std::u16string& archivePath, const std::u16string& folder,
                     const StreamingRestoreOptions& options) {
  CFile archive;
  // Opened only to find out early whether it can be read, with the system's own reason for the
  // message. It is closed again before Restore, which opens the archive by its path.
  if (!archive.OpenForReading(archivePath, platform::ShareMode::kRead)) {
    Tell(options.bQuiet, "vorpa: " + Shown(archivePath) + ": cannot be opened: " +
                             platform::SystemErrorText(archive.LastOpenError()) + "\n");
    return kNotDecompressed;
  }
  try {
    archive.Close();
    return Restore(archivePath, folder, options);
  } catch (const platform::CFileException& failure) {
    // The temporary folder is at fault when it is full; otherwise it may be
    // the archive's read as well.
    const std::string reason = platform::SystemErrorText(failure.OsError());
    const std::string temporary = Shown(platform::GetTempFolder());
    // A full disk points to the temporary folder, because entries that fail to be written are
    // dealt with in RestoreEntry and do not get here.
    Tell(options.bQuiet, platform::IsDiskFull(failure.OsError())
                             ? "vorpa: " + temporary + ": the decompressed package of " +
                                   Shown(archivePath) + " cannot be written: " + reason + "\n"
                             : "vorpa: " + Shown(archivePath) + ": decompressing into " +
                                   temporary + " failed: " + reason + "\n");
    return kNotDecompressed;
  } catch (const std::bad_alloc&) {
    Tell(options.bQuiet, "vorpa: " + Shown(archivePath) + ": out of memory\n");
    return kNotDecompressed;
  } catch (const engine::CEngineError& failure) {
    // Only file, memory and engine failures are turned into a status; exceptions of other types
    // pass on to the caller.
    Tell(options.bQuiet,
         "vorpa: " + Shown(archivePath) + ": decompressing failed: " + failure.what() + "\n");
    return kNotDecompressed;
  }
}

}  // namespace vorpa::cli
