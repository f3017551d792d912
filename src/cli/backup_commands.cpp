// backup and restore: the command lines checked and turned into the tool's
// streaming pipelines, their events fed to the progress line, their
// outcomes told in words.
#include <algorithm>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "cli/backup_messages.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/pipeline_feeds.h"
#include "platform/filesystem.h"
#include "platform/text.h"
#include "platform/whole_file.h"
#include "progress/progress_dlg.h"
#include "tool/backup_target.h"
#include "tool/engine_file.h"
#include "tool/exclusion.h"
#include "tool/streaming_backup.h"
#include "tool/streaming_restore.h"

namespace vorpa::cli {
namespace {

// --window: the library's window beside the line, fed by the same
// notifications, when a display is there; never with -q.
void ShowWindowIfAsked(const CommandLine& line, CProgressDlg& window) {
  if (line.bWindow && !line.bQuiet) window.Create();
}

// What the line ends with when a restore fails; the outcome's own lines
// say the rest.
std::string RestoreFailure(const tool::RestoreOutcome& outcome) {
  switch (outcome.status) {
    case tool::RestoreStatus::kRestored: return "at least one file was not written";
    case tool::RestoreStatus::kNoPackage: return "no valid package";
    case tool::RestoreStatus::kNotFlushed: return "at least one file was not written";
    case tool::RestoreStatus::kNotStaged: return "a file could not be written";
    default: return "the archive could not be decompressed";
  }
}

// A dry run's plan on standard output: each file to be stored.
std::string PlanListing(const tool::BackupOutcome& outcome) {
  std::string listing;
  for (const std::u16string& path : outcome.planned) listing += Shown(path) + "\n";
  return listing;
}

// The restore creates only the folders below the target; the tool makes the
// target itself, one level, when it is missing (`bCreated`), and the restore
// removes it again if it fails. What is wrong with it, if anything.
std::optional<std::string> TargetFolderProblem(const std::u16string& folder, bool& bCreated) {
  platform::FileStatus status;
  if (platform::GetFileStatus(folder, status)) {
    if (status.bIsFolder) return std::nullopt;
    return "cannot be restored into: not a folder";
  }
  if (platform::CreateFolder(folder)) {
    bCreated = true;
    return std::nullopt;
  }
  return "cannot be created: the folder above it is missing or not writable";
}

// A shell's completion ends a folder with "/", which the backup export
// refuses (it would meet two separators). Every final slash goes; a path of
// slashes alone keeps one.
std::string WithoutFinalSlashes(std::string_view folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
  return std::string(folder);
}

constexpr int kFailed = 2;

int Refuse(const CommandLine&, const std::string& path, const std::string& reason) {
  TellFailure(path, reason);
  return kFailed;
}

// A list of patterns is a few lines; more than this is no such list.
constexpr std::size_t kMaxPatternFileBytes = 16u << 20;

// The --exclude patterns and those of each --exclude-from file, one a line;
// nullptr when such a file cannot be read (it is named).
std::shared_ptr<const tool::CExclusion> MakeExclusion(const CommandLine& line) {
  std::vector<std::u16string> patterns;
  for (const std::string& pattern : line.excludes) {
    patterns.push_back(platform::Utf8ToUtf16Lossy(pattern));
  }
  for (const std::string& name : line.excludeFiles) {
    const auto path = platform::Utf8ToUtf16(name);
    std::string text;
    if (!path || !platform::ReadWholeFile(*path, kMaxPatternFileBytes, text)) {
      Refuse(line, name, "the patterns cannot be read");
      return nullptr;
    }
    for (std::size_t start = 0; start < text.size();) {
      const std::size_t end = std::min(text.find('\n', start), text.size());
      std::string_view pattern(text.data() + start, end - start);
      if (!pattern.empty() && pattern.back() == '\r') pattern.remove_suffix(1);
      if (!pattern.empty()) patterns.push_back(platform::Utf8ToUtf16Lossy(pattern));
      start = end + 1;
    }
  }
  return std::make_shared<const tool::CExclusion>(std::move(patterns));
}

}  // namespace

int RunBackup(const CommandLine& line) {
  const std::string folderText = WithoutFinalSlashes(line.operands[0]);
  const auto folder = platform::Utf8ToUtf16(folderText);
  const auto target = platform::Utf8ToUtf16(line.operands[1]);
  if (!folder || !target) return Refuse(line, folderText, "a path is not valid UTF-8");
  const std::u16string trimmed = platform::Trim(*folder);
  if (trimmed.empty()) return Refuse(line, folderText, "no folder given (the name is blank)");
  platform::FileStatus status;
  if (!platform::GetFileStatus(trimmed, status)) {
    return Refuse(line, folderText, "cannot be backed up: no such folder");
  }
  if (!status.bIsFolder) return Refuse(line, folderText, "cannot be backed up: not a folder");
  const std::u16string archive = tool::BackupArchiveOf(trimmed, *target);
  if (!line.bForce && !line.bDryRun && platform::GetFileStatus(archive, status)) {
    return Refuse(line, Shown(archive), "exists; not replaced (-f to replace it)");
  }
  auto exclusion = MakeExclusion(line);
  if (!exclusion) return kFailed;
  tool::StreamingBackupOptions options;
  options.bRecurse = line.bRecursive;
  options.bDryRun = line.bDryRun;
  options.nThreads = tool::ThreadsToUse(line.nThreads);
  if (!exclusion->IsEmpty()) {
    options.exclude = [exclusion](const std::u16string& relative) {
      return exclusion->Excludes(relative);
    };
  }
  CProgressLine progress(ProgressOptions(line.bQuiet, line.bNoProgress));
  progress.Attach();
  progress.Begin("backup", folderText);
  CBackupFeed feed(progress, line.bVerbose);
  CProgressDlg window;
  ShowWindowIfAsked(line, window);
  const tool::BackupOutcome outcome = tool::BackUpStreaming(trimmed, archive, options, feed);
  const bool bWritten = outcome.status == tool::BackupStatus::kWritten ||
                        outcome.status == tool::BackupStatus::kPlanned;
  const bool bSucceeded = bWritten && (outcome.IsWhole() || line.bIgnoreFailedRead);
  // -q keeps what a successful backup only warns of; a failed one says why.
  if (!line.bQuiet || !bSucceeded) progress.Note(BackupReport(outcome, trimmed, archive));
  if (outcome.status == tool::BackupStatus::kPlanned) WriteStdout(PlanListing(outcome));
  progress.End(bSucceeded, "the backup is incomplete");
  return bSucceeded ? 0 : kFailed;
}

int RunRestore(const CommandLine& line) {
  const auto archive = platform::Utf8ToUtf16(line.operands[0]);
  const auto folder = platform::Utf8ToUtf16(line.operands[1]);
  CProgressLine progress(ProgressOptions(line.bQuiet, line.bNoProgress));
  progress.Attach();
  progress.Begin("restore", line.operands[0]);
  if (!archive || !folder) {
    progress.End(false, "a path is not valid UTF-8");
    return kFailed;
  }
  // The export would take a blank folder as the root of the drive.
  const std::u16string target = platform::Trim(*folder);
  if (target.empty()) {
    progress.End(false, "the folder to restore into is empty");
    return kFailed;
  }
  bool bTargetCreated = false;
  if (const auto problem = TargetFolderProblem(target, bTargetCreated)) {
    progress.End(false, "");
    return Refuse(line, Shown(target), *problem);
  }
  tool::StreamingRestoreOptions options;
  options.bTargetCreated = bTargetCreated;
  options.bApplyTimes = !line.bNoTimes;
  options.nThreads = tool::ThreadsToUse(line.nThreads);
  options.choice.bKeepOld = line.bKeepOld;
  options.choice.bKeepNewer = line.bKeepNewer;
  for (std::size_t i = 2; i < line.operands.size(); ++i) {
    options.choice.members.push_back(platform::Utf8ToUtf16Lossy(line.operands[i]));
  }
  CRestoreFeed feed(progress, line.bVerbose);
  CProgressDlg window;
  ShowWindowIfAsked(line, window);
  const std::u16string archivePath = platform::Trim(*archive);
  const tool::RestoreOutcome outcome = tool::RestoreStreaming(archivePath, target, options, feed);
  progress.Note(RestoreReport(outcome, archivePath, target));
  progress.End(outcome.IsWhole(), RestoreFailure(outcome));
  return outcome.IsWhole() ? 0 : kFailed;
}

}  // namespace vorpa::cli
