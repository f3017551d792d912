#include "tool/streaming_backup.h"

#include "engine/parallel_compressor.h"
#include "notify/notifications.h"
#include "notify/registry.h"
#include "platform/file_stream.h"
#include "platform/path.h"
#include "platform/replacing_file.h"
#include "tool/compressing_sink.h"
#include "tool/progress_scale.h"

namespace vorpa::tool {
namespace {

// The package streamed into the archive's temporary file; raises what the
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
  CCompressingSink packageSink(compressor);
  std::uint64_t stored = 0;
  PlanStoreReport report = StorePlan(plan, packageSink, [&](const std::u16string& path, auto) {
    const std::u16string name = platform::FileNameOf(path);
    events.Stored(path, ++stored);
    NotifyListeners(WM_TAR_FILE_ADDED, reinterpret_cast<platform::WParam>(name.c_str()), 0);
  });
  compressor.Finish();
  return report;
}

BackupOutcome PlanOutcome(const CBackupPlan& plan) {
  BackupOutcome outcome;
  outcome.leftOut = plan.GetLeftOut();
  outcome.passedOver = plan.GetPassedOver();
  outcome.nFiles = plan.GetFiles().size();
  outcome.nBytes = plan.GetPlannedBytes();
  return outcome;
}

}  // namespace

BackupOutcome BackUpStreaming(const std::u16string& folder, const std::u16string& archivePath,
                              const StreamingBackupOptions& options, IBackupEvents& events) {
  CBackupPlan plan;
  const auto found = [&events](std::uint64_t files, std::uint64_t bytes) {
    events.Collecting(files, bytes);
  };
  if (!plan.Make(folder, options.bRecurse, options.exclude, found)) {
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
  platform::CReplacingFile archive;
  if (!archive.Create(archivePath, platform::ShareMode::kNone)) {
    outcome.status = BackupStatus::kArchiveNotCreated;
    outcome.reason = Reason::System(archive.LastOpenError());
    return outcome;
  }
  archive.DropWhenAbandoned();  // a cut archive under the final name looks like a backup
  try {
    outcome.changed = Compress(plan, archive, options.nThreads, events).changed;
    archive.Commit();
  } catch (const std::exception& failure) {
    archive.Abandon();
    const bool bWriting = dynamic_cast<const platform::CFileException*>(&failure) != nullptr;
    outcome.status = bWriting ? BackupStatus::kArchiveNotWritten : BackupStatus::kCompressionFailed;
    outcome.reason = ReasonOf(failure);
  }
  return outcome;
}

}  // namespace vorpa::tool
