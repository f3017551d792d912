#include "tool/streaming_backup.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "engine/parallel_compressor.h"
#include "notify/notifications.h"
#include "notify/registry.h"
#include "platform/file_stream.h"
#include "platform/path.h"
#include "platform/replacing_file.h"
#include "platform/tree_nodes.h"
#include "tool/compressing_sink.h"
#include "tool/progress_scale.h"
#include "tool/supplement_writer.h"

namespace vorpa::tool {
namespace {

constexpr int kArchiveLevel = 9;  // the package's stream is bzip2 -9's, as the export's

// The package streamed into the archive's temporary file, then the
// supplement where the platform keeps a tree's nodes; raises what the
// files, the engine or the memory raise.
PlanStoreReport Compress(const CBackupPlan& plan, platform::CReplacingFile& archive,
                         unsigned threads, IBackupEvents& events) {
  platform::CFileSink fileSink(archive.GetFile());
  const std::uint64_t total = plan.GetPlannedBytes();
  const CProgressScale scale(total);
  const auto progress = [&](std::uint64_t consumed) {
    NotifyListeners(WM_BZ_PACK_PROGRESS, scale.Total(), scale.Done(consumed));
    events.Compressed(consumed, total);
  };
  engine::CParallelCompressor compressor({threads, progress}, fileSink);
  std::optional<CSupplementWriter> supplement;
  if (platform::HasTreeNodes()) supplement.emplace(threads, kArchiveLevel);
  CCompressingSink packageSink(compressor);
  const std::u16string& base = plan.GetBaseFolder();
  const std::vector<PlannedFile>& files = plan.GetFiles();
  std::size_t next = 0;
  std::uint64_t stored = 0;
  PlanStoreReport report = StorePlan(plan, packageSink, [&](const std::u16string& path, auto) {
    const std::u16string name = platform::FileNameOf(path);
    // In plan order: the stored file is the plan's next one of that path.
    while (next < files.size() && plan.PathOf(files[next]) != path) ++next;
    if (supplement && next < files.size() && path.starts_with(base)) {
      supplement->AddStoredFile(path, path.substr(base.size()), files[next].status);
    }
    events.Stored(path, ++stored);
    NotifyListeners(WM_TAR_FILE_ADDED, reinterpret_cast<platform::WParam>(name.c_str()), 0);
  });
  compressor.Finish();
  if (supplement) {
    supplement->AddNodesOf(plan);
    supplement->WriteTo(fileSink);
  }
  return report;
}

// The archive's temporary file beside its name, or null with the reason
// in `outcome`.
std::unique_ptr<platform::CReplacingFile> CreateArchive(const std::u16string& path,
                                                        const StreamingBackupOptions& options,
                                                        BackupOutcome& outcome) {
  auto archive = std::make_unique<platform::CReplacingFile>();
  archive->DropWhenAbandoned();  // nothing half written under the name
  if (!options.bReplace && !options.bDryRun) archive->PlaceOnlyWhereFree();
  if (!archive->Create(path, platform::ShareMode::kNone)) {
    outcome.status = BackupStatus::kArchiveNotCreated;
    outcome.reason = Reason::System(archive->LastOpenError());
    return nullptr;
  }
  return archive;
}

// Neither the archive being written nor the one it replaces goes into it,
// whatever their names in the walk (tar: "file is the archive").
std::vector<KeptOutFile> ArchivesAt(const std::u16string& path, platform::CReplacingFile& archive) {
  // Each status fresh: one by path may fill no number at all (Windows).
  platform::FileStatus written;
  if (!archive.GetFile().GetStatus(written)) written = {};
  platform::FileStatus previous;
  if (!platform::GetFileStatus(path, previous)) previous = {};
  // The temporary name means nothing to anyone: told by the archive's own.
  return {{written.nDevice, written.nFileIndex,
           platform::FullPathOf(archive.GetFile().GetFilePath()), path},
          {previous.nDevice, previous.nFileIndex, platform::FullPathOf(path), u""}};
}

BackupOutcome PlanOutcome(const CBackupPlan& plan) {
  BackupOutcome outcome;
  outcome.leftOut = plan.GetLeftOut();
  outcome.passedOver = plan.GetPassedOver();
  outcome.bTreeKept = platform::HasTreeNodes();
  outcome.nFiles = plan.GetFiles().size();
  outcome.nBytes = plan.GetPlannedBytes();
  // The archive met twice (written and replaced, both inside the folder)
  // is told once.
  for (const std::u16string& path : plan.GetFilesKeptOut()) {
    const std::u16string full = platform::FullPathOf(path);
    const bool bTold =
        std::any_of(outcome.archivesMet.begin(), outcome.archivesMet.end(),
                    [&](const std::u16string& told) { return platform::FullPathOf(told) == full; });
    if (!bTold) outcome.archivesMet.push_back(path);
  }
  return outcome;
}

}  // namespace

BackupOutcome BackUpStreaming(const std::u16string& folder, const std::u16string& archivePath,
                              const StreamingBackupOptions& options, IBackupEvents& events) {
  // Opened before the walk: a TARGET that cannot be created fails at once.
  // A dry run only tries, and drops the file again.
  BackupOutcome failed;
  std::unique_ptr<platform::CReplacingFile> archive = CreateArchive(archivePath, options, failed);
  if (!archive) return failed;
  CBackupPlan plan;
  plan.KeepOut(ArchivesAt(archivePath, *archive));
  if (options.bOneFileSystem) plan.KeepToOneFileSystem();
  if (options.bDryRun) archive.reset();
  const auto found = [&events](std::uint64_t files, std::uint64_t bytes) {
    events.Collecting(files, bytes);
  };
  if (!plan.Make(folder, options.bRecurse, options.exclude, found, options.links)) {
    BackupOutcome outcome;
    outcome.status = BackupStatus::kNotWalked;
    return outcome;
  }
  BackupOutcome outcome = PlanOutcome(plan);
  events.Planned(outcome.nFiles, outcome.nBytes);
  if (options.bDryRun) {
    outcome.status = BackupStatus::kPlanned;
    for (const PlannedFile& file : plan.GetFiles()) {
      outcome.planned.push_back(plan.RelativeFolderOf(file) + file.strName);
    }
    return outcome;
  }
  constexpr int kPasses = 2;
  for (int pass = 1; pass <= kPasses; ++pass) {
    // The second pass writes a new file; the walk is behind it, so the plan
    // cannot hold it.
    if (!archive && !(archive = CreateArchive(archivePath, options, outcome))) return outcome;
    try {
      std::vector<ChangedFile> changed = Compress(plan, *archive, options.nThreads, events).changed;
      if (changed.empty()) {
        archive->Commit();
        return outcome;
      }
      archive.reset();  // abandoned: dropped
      std::vector<std::u16string> paths;
      for (const ChangedFile& file : changed) paths.push_back(file.strPath);
      outcome.changed.insert(outcome.changed.end(), changed.begin(), changed.end());
      if (pass == kPasses) {
        outcome.status = BackupStatus::kChangedTwice;
        return outcome;
      }
      plan.LeaveOut(paths);
      outcome.nFiles = plan.GetFiles().size();
      outcome.nBytes = plan.GetPlannedBytes();
      events.Planned(outcome.nFiles, outcome.nBytes);
    } catch (const std::exception& failure) {
      archive.reset();
      const bool bWriting = dynamic_cast<const platform::CFileException*>(&failure) != nullptr;
      outcome.status =
          bWriting ? BackupStatus::kArchiveNotWritten : BackupStatus::kCompressionFailed;
      outcome.reason = ReasonOf(failure);
      return outcome;
    }
  }
  return outcome;
}

}  // namespace vorpa::tool
