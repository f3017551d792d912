/*
 * Walks a folder into a plan and streams the planned files through a package sink and the parallel
 * compressor into a replacing file. BackUpStreaming runs the steps in order: plan, report of what
 * is left out, archive creation, Compress, then Commit, which comes only after the compressor has
 * finished. Failures while compressing arrive as exceptions and are turned there into a message
 * and a status. Progress goes two ways from the same callback: scaled to the registered listeners,
 * unscaled to the optional progress line.
 */
#include "cli/streaming_backup.h"

#include <bit>
#include <new>

#include "cli/backup_messages.h"
#include "cli/console.h"
#include "cli/entry_text.h"
#include "cli/progress_line.h"
#include "cli/progress_words.h"
#include "engine/parallel_compressor.h"
#include "notify/notifications.h"
#include "notify/registry.h"
#include "package/backup_plan.h"
#include "package/plan_store.h"
#include "platform/file_stream.h"
#include "platform/path.h"
#include "platform/replacing_file.h"
#include "platform/system.h"
#include "tool/compressing_sink.h"
#include "tool/failure_reason.h"

namespace vorpa::cli {
namespace {

constexpr int kFilesLeftOut = 2;
constexpr int kArchiveNotWritten = 3;
constexpr int kCompressionFailed = 4;

// The notifications carry 32-bit counts: both sides are scaled alike so that
// the percentage stays right for packages of any size.
class CPackProgress {
 public:
  // The shift leaves the total at most 31 significant bits, so it also stays positive as a signed
  // count. A total of 2^33 has bit width 34 and gives shift 3: it is sent as 2^30, and 2^32
  // consumed as 2^29, still one half. Totals below 2^31 are sent unshifted.
  explicit CPackProgress(std::uint64_t total)
      : m_nShift(static_cast<int>(std::bit_width(total) > 31 ? std::bit_width(total) - 31 : 0)),
        m_nTotal(total) {}
  void operator()(std::uint64_t consumed) const {
    NotifyListeners(WM_BZ_PACK_PROGRESS, static_cast<platform::WParam>(m_nTotal >> m_nShift),
                    static_cast<platform::LParam>(consumed >> m_nShift));
  }

 private:
  int m_nShift;
  std::uint64_t m_nTotal;
};

// The line's "compressing" phase: the planned bytes consumed, the files
// stored so far and the one being stored.
class CCompressingFeed {
 public:
  CCompressingFeed(CProgressLine* pLine, std::uint64_t total) : m_pLine(pLine), m_nTotal(total) {}
  // Redraws at once with the last consumed count, so the name changes even before the compressor
  // reports more bytes.
  void Stored(const std::u16string& path) {
    m_strName = path;
    ++m_nStored;
    Show();
  }
  void Consumed(std::uint64_t consumed) {
    m_nConsumed = consumed;
    Show();
  }

 private:
  void Show() const {
    if (m_pLine) {
      m_pLine->Show(progress_words::CompressingFiles(m_nStored, m_strName), m_nConsumed, m_nTotal);
    }
  }

  CProgressLine* m_pLine;
  std::uint64_t m_nTotal;
  std::uint64_t m_nConsumed = 0;
  std::uint64_t m_nStored = 0;
  std::u16string m_strName;
};

// Names each file the plan leaves out; true when there is any.
bool TellLeftOut(const CBackupPlan& plan, bool bQuiet) {
  for (const LeftOutFile& file : plan.GetLeftOut()) Tell(bQuiet, LeftOutText(file));
  Tell(bQuiet, PassedOverSummary(plan.GetPassedOver()));
  // Only left-out files make the backup incomplete; what was passed over is told but does not
  // affect the status.
  return !plan.GetLeftOut().empty();
}

// The package streamed into the archive's temporary file; raises what the
// files, the engine or the memory raise.
// A planned file as people read it: its path below the folder.
std::string RelativeText(const CBackupPlan& plan, const PlannedFile& file) {
  return Visible(platform::ShownPathOf(plan.RelativeFolderOf(file) + file.strName));
}

// What a dry run shows: each file to be stored on standard output.
void ShowPlan(const CBackupPlan& plan) {
  std::string listing;
  for (const PlannedFile& file : plan.GetFiles()) listing += RelativeText(plan, file) + "\n";
  WriteStdout(listing);
}

// The progress callback holds `notify` and `feed` by reference and the compressor writes to
// `fileSink`, so all of these are declared before the compressor and are destroyed after it.
PlanStoreReport Compress(const CBackupPlan& plan, platform::CReplacingFile& archive,
                         const StreamingBackupOptions& options) {
  const unsigned threads = options.nThreads;
  platform::CFileSink fileSink(archive.GetFile());
  const CPackProgress notify(plan.GetPlannedBytes());
  CCompressingFeed feed(options.pLine, plan.GetPlannedBytes());
  const auto progress = [&](std::uint64_t consumed) {
    notify(consumed);
    feed.Consumed(consumed);
  };
  engine::CParallelCompressor compressor({threads, progress}, fileSink);
  tool::CCompressingSink packageSink(compressor);
  const bool bVerbose = options.bVerbose && !options.bQuiet;
  PlanStoreReport report = StorePlan(plan, packageSink, [&](const std::u16string& path, auto) {
    const std::u16string name = platform::FileNameOf(path);
    if (bVerbose) WriteStderr(Shown(path) + "\n");
    feed.Stored(path);
    // The listeners get a pointer into the local `name`, which is valid only during this call.
    NotifyListeners(WM_TAR_FILE_ADDED, reinterpret_cast<platform::WParam>(name.c_str()), 0);
  });
  // Must follow the last record and precede the caller's Commit, or the archive would be put in
  // place without its end.
  compressor.Finish();
  return report;
}

}  // namespace

int BackUpStreaming(const std::u16string& folder, const std::u16string& archivePath,
                    const StreamingBackupOptions& options) {
  CBackupPlan plan;
  CProgressLine* pLine = options.pLine;
  const auto found = [pLine](std::uint64_t files, std::uint64_t bytes) {
    if (pLine) pLine->ShowUncounted(progress_words::Collecting(files, bytes));
  };
  if (!plan.Make(folder, options.bRecurse, options.exclude, found)) {
    Tell(options.bQuiet, "vorpa: " + Shown(folder) + ": the folder cannot be walked\n");
    return kFilesLeftOut;
  }
  const bool bLeftOut = TellLeftOut(plan, options.bQuiet);
  // An empty plan is only a warning: the run goes on and still makes an archive, and the status
  // stays 0 if nothing was left out.
  if (plan.GetFiles().empty()) {
    Tell(options.bQuiet, "vorpa: " + Shown(folder) + ": warning: no file to store\n");
  }
  // Used by the dry run alone; the real run decides again at its end, when changed files are known
  // too.
  const int planStatus = bLeftOut && !options.bIgnoreFailedRead ? kFilesLeftOut : 0;
  if (options.bDryRun) {
    ShowPlan(plan);
    return planStatus;
  }
  // Nothing at the archive's path is touched before this point, so a folder that cannot be walked
  // and a dry run leave it alone.
  platform::CReplacingFile archive;
  if (!archive.Create(archivePath, platform::ShareMode::kNone)) {
    Tell(options.bQuiet, "vorpa: " + Shown(archivePath) + ": cannot be created: " +
                             platform::SystemErrorText(archive.LastOpenError()) + "\n");
    return kArchiveNotWritten;
  }
  PlanStoreReport report;
  try {
    report = Compress(plan, archive, options);
    // Inside the try, so that a failure to put the archive in place is reported like a failure to
    // write it.
    archive.Commit();
  } catch (const std::exception& failure) {
    archive.Abandon();
    // The exception's type picks both the wording and the status: a CFileException gives 3, any
    // other standard exception, such as std::bad_alloc, gives 4.
    const bool bWriting = dynamic_cast<const platform::CFileException*>(&failure) != nullptr;
    Tell(options.bQuiet, "vorpa: " + Shown(archivePath) + ": " +
                             (bWriting ? "cannot be written: " : "compressing failed: ") +
                             tool::ReasonOf(failure) + "\n");
    return bWriting ? kArchiveNotWritten : kCompressionFailed;
  }
  for (const ChangedFile& file : report.changed) Tell(options.bQuiet, ChangedText(file));
  // Files that changed are known only after Commit, so status 2 here comes with an archive that is
  // in place.
  const bool bIncomplete = bLeftOut || !report.changed.empty();
  return bIncomplete && !options.bIgnoreFailedRead ? kFilesLeftOut : 0;
}

}  // namespace vorpa::cli
