#include "cli/streaming_restore.h"

#include <new>

#include "cli/backup_messages.h"
#include "cli/console.h"
#include "cli/engine_ends.h"
#include "codec/bzip2_codec.h"
#include "codec/parallel_decompressor.h"
#include "interface/image_rule.h"
#include "interface/temporary_package.h"
#include "notify/notifications.h"
#include "notify/registry.h"
#include "package/extraction.h"
#include "package/package_reader.h"
#include "platform/filesystem.h"
#include "platform/path.h"
#include "platform/system.h"

namespace vorpa::cli {
namespace {

constexpr int kNotDecompressed = 2;
constexpr int kNoPackage = 3;
constexpr int kEntriesFailed = 4;

using platform::CFile;

void Tell(bool bQuiet, const std::string& line) {
  if (!bQuiet) WriteStderr(line);
}

// The decompressed package, in a file without a name: nothing is left of it
// whatever ends the process.
bool CreatePackageFile(CFile& package) {
  const std::u16string folder = platform::CreatePrivateTempFolder();
  if (folder.empty()) return false;
  const bool bCreated = package.CreateUnnamed(folder);
  platform::RemoveFolder(folder);  // empty: the file has no name in it
  return bCreated;
}

using Result = engine::CParallelDecompressor::Result;

Result DecompressInto(CFile& archive, CFile& package, unsigned threads) {
  engine::CParallelDecompressor::Options options;
  options.threads = threads;
  const auto size = static_cast<platform::WParam>(static_cast<std::uint32_t>(archive.GetLength()));
  options.progress = [size](std::uint64_t consumed) {
    NotifyListeners(WM_BZ_UNPACK_PROGRESS, size,
                    static_cast<platform::LParam>(static_cast<std::uint32_t>(consumed)));
  };
  CFileSource source(archive);
  CFileSink sink(package);
  return engine::CParallelDecompressor(options).Run(source, sink);
}

std::string DecodeFailure(Result result) {
  switch (result) {
    case Result::kDataError: return "the bzip2 data is damaged (a block or a CRC does not check)";
    case Result::kMagicError: return "not bzip2 data, or bytes after the last stream";
    case Result::kTruncated: return "the bzip2 stream ends early";
    default: return "cannot be decompressed";
  }
}

// One entry into place; the reason when it could not be written.
std::optional<std::string> RestoreEntry(CPackageReader& reader, const EntryRecord& head,
                                        CFile& package, const std::u16string& target,
                                        platform::CBeneathFolders& folders) {
  if (IsImageAlreadyThere(head.strName, head.strFolder, head.nSize, target)) return std::nullopt;
  int osError = 0;
  const std::uint64_t offset = reader.ContentsOffset();
  const std::uint64_t size = reader.ContentsLeft();
  try {
    const ExtractRefusal refusal = ExtractFile(
        {target, head.strName, head.strFolder, true, platform::Durability::kDeferred, &folders},
        [&](CFile& file) { file.CopyFrom(package, offset, size); }, osError);
    if (refusal == ExtractRefusal::kOutside) return "leads outside the folder; not written";
    if (refusal == ExtractRefusal::kNotCreated) {
      return "cannot be created: " + platform::SystemErrorText(osError);
    }
    return std::nullopt;
  } catch (const platform::CFileException& failure) {
    return "cannot be written: " + platform::SystemErrorText(failure.OsError());
  }
}

std::u16string EntryPath(const std::u16string& target, const EntryRecord& head) {
  return platform::WithSeparator(target) + head.strFolder + head.strName;
}

int ExtractAll(CFile& package, const std::u16string& target, bool bQuiet) {
  package.Seek(0);
  CPackageReader reader(package);
  if (!reader.Start()) return kNoPackage;  // checked before: cannot happen
  int failed = 0;
  platform::CBeneathFolders folders(platform::WithSeparator(target));
  while (reader.HasNext()) {
    const EntryRecord head = reader.NextHead();
    if (auto reason = RestoreEntry(reader, head, package, target, folders)) {
      Tell(bQuiet, "vorpa: " + Shown(EntryPath(target, head)) + ": " + *reason + "\n");
      ++failed;
    }
  }
  if (!platform::FlushFileSystemOf(target)) {
    Tell(bQuiet, "vorpa: " + Shown(target) + ": the restored files could not be flushed to disk\n");
    return kEntriesFailed;
  }
  return failed > 0 ? kEntriesFailed : 0;
}

// Beyond the engine's limits the single-threaded decoder decides; its file
// is detached at once, as the unnamed one has no name.
Result DecompressSequentially(const std::u16string& archivePath, CFile& package) {
  CTemporaryPackage temporary;
  if (!temporary.Decompress(archivePath) || !temporary.OpenDetached(package)) {
    return Result::kDataError;
  }
  return Result::kOk;
}

int Restore(CFile& archive, const std::u16string& archivePath, const std::u16string& target,
            const StreamingRestoreOptions& options) {
  CFile package;
  if (!CreatePackageFile(package)) {
    Tell(options.bQuiet, "vorpa: " + Shown(platform::GetTempFolder()) +
                             ": no private temporary file can be made there\n");
    return kNotDecompressed;
  }
  Result result = DecompressInto(archive, package, options.nThreads);
  if (result == Result::kUnusual) result = DecompressSequentially(archivePath, package);
  if (result != Result::kOk) {
    Tell(options.bQuiet, "vorpa: " + Shown(archivePath) + ": " + DecodeFailure(result) + "\n");
    return kNotDecompressed;
  }
  package.Seek(0);
  if (!IsValidPackage(package)) {
    Tell(options.bQuiet, "vorpa: " + Shown(archivePath) +
                             ": no valid package (damaged, truncated, or of another version); "
                             "nothing restored\n");
    return kNoPackage;
  }
  return ExtractAll(package, target, options.bQuiet);
}

}  // namespace

int RestoreStreaming(const std::u16string& archivePath, const std::u16string& folder,
                     const StreamingRestoreOptions& options) {
  CFile archive;
  if (!archive.OpenForReading(archivePath, platform::ShareMode::kRead)) {
    Tell(options.bQuiet, "vorpa: " + Shown(archivePath) + ": cannot be opened: " +
                             platform::SystemErrorText(archive.LastOpenError()) + "\n");
    return kNotDecompressed;
  }
  try {
    return Restore(archive, archivePath, folder, options);
  } catch (const platform::CFileException& failure) {
    const bool bFull = platform::IsDiskFull(failure.OsError());
    Tell(options.bQuiet, "vorpa: " + Shown(archivePath) + ": " +
                             (bFull ? "no space left for the decompressed package in "
                                    : "the decompressed package failed in ") +
                             Shown(platform::GetTempFolder()) + ": " +
                             platform::SystemErrorText(failure.OsError()) + "\n");
    return kNotDecompressed;
  } catch (const std::bad_alloc&) {
    Tell(options.bQuiet, "vorpa: " + Shown(archivePath) + ": out of memory\n");
    return kNotDecompressed;
  } catch (const engine::CEngineError& failure) {
    Tell(options.bQuiet,
         "vorpa: " + Shown(archivePath) + ": decompressing failed: " + failure.what() + "\n");
    return kNotDecompressed;
  }
}

}  // namespace vorpa::cli
