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
#include "platform/file.h"
#include "platform/filesystem.h"
#include "platform/path.h"
#include "platform/system.h"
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
  int osError = 0;
  if (platform::CreateFolder(folder, osError)) {
    bCreated = true;
    return std::nullopt;
  }
  return "cannot be created: " + platform::SystemErrorText(osError);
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

// Why the patterns of `path` cannot be read: the system's reason where it
// does not open, else its size.
std::string PatternFileProblem(const std::u16string& path) {
  platform::CFile file;
  if (!file.OpenForReading(path, platform::ShareMode::kRead)) {
    return "the patterns cannot be read: " + platform::SystemErrorText(file.LastOpenError());
  }
  return "the patterns cannot be read: more than 16 MiB, or not to its end";
}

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
    if (!path) {
      Refuse(line, name, "the patterns cannot be read: the name is not valid UTF-8");
      return nullptr;
    }
    if (!platform::ReadWholeFile(*path, kMaxPatternFileBytes, text)) {
      Refuse(line, name, PatternFileProblem(*path));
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

// Why a backup that wrote its archive still fails: the files named above
// are not in it, or not as they are.
std::string IncompleteText(const tool::BackupOutcome& outcome, const std::string& folder,
                           bool bDryRun) {
  const auto files = [](std::size_t count) {
    return std::to_string(count) + (count == 1 ? " file" : " files");
  };
  std::string what = bDryRun ? "the backup would be incomplete: " : "the backup is incomplete: ";
  if (!outcome.leftOut.empty()) what += files(outcome.leftOut.size()) + " left out";
  if (!outcome.leftOut.empty() && !outcome.changed.empty()) what += ", ";
  if (!outcome.changed.empty()) what += files(outcome.changed.size()) + " changed as it was read";
  return MessageLine(folder, what + " (--ignore-failed-read accepts that)");
}

}  // namespace

int RunBackup(const CommandLine& line) {
  const std::string folderText = WithoutFinalSlashes(line.operands[0]);
  const auto folder = platform::Utf8ToUtf16(folderText);
  const auto target = platform::Utf8ToUtf16(line.operands[1]);
  if (!folder) return Refuse(line, folderText, "cannot be backed up: the name is not valid UTF-8");
  if (!target)
    return Refuse(line, line.operands[1], "cannot be created: the name is not valid UTF-8");
  const std::u16string trimmed = platform::Trim(*folder);
  if (trimmed.empty()) return Refuse(line, folderText, "no folder given (the name is blank)");
  platform::FileStatus status;
  if (!platform::GetFileStatus(trimmed, status)) {
    return Refuse(line, folderText, "cannot be backed up: no such folder");
  }
  if (!status.bIsFolder) return Refuse(line, folderText, "cannot be backed up: not a folder");
  const std::u16string archive = tool::BackupArchiveOf(trimmed, *target);
  if (const int why = platform::WhyNoNameBeneath(platform::FileNameOf(archive)); why != 0) {
    return Refuse(line, Shown(archive), platform::SystemErrorText(why));
  }
  if (!line.bForce && !line.bDryRun && platform::GetFileStatus(archive, status)) {
    return Refuse(line, Shown(archive), "exists; not replaced (-f to replace it)");
  }
  auto exclusion = MakeExclusion(line);
  if (!exclusion) return kFailed;
  tool::StreamingBackupOptions options;
  options.bRecurse = line.bRecursive;
  options.bDryRun = line.bDryRun;
  options.bReplace = line.bForce;
  if (line.bDereference) options.links = platform::LinkRule::kFollow;
  options.bOneFileSystem = line.bOneFileSystem;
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
  std::string report = BackupReport(outcome, trimmed, archive);
  if (bWritten && !bSucceeded) report += IncompleteText(outcome, folderText, line.bDryRun);
  // -q keeps what a successful backup only warns of; a failed one says why.
  progress.End(bSucceeded, report);
  if (bSucceeded) Tell(line.bQuiet, report);
  if (outcome.status == tool::BackupStatus::kPlanned) WriteStdout(PlanListing(outcome));
  return bSucceeded ? 0 : kFailed;
}

int RunRestore(const CommandLine& line) {
  const auto archive = platform::Utf8ToUtf16(line.operands[0]);
  const auto folder = platform::Utf8ToUtf16(line.operands[1]);
  CProgressLine progress(ProgressOptions(line.bQuiet, line.bNoProgress));
  progress.Attach();
  progress.Begin("restore", line.operands[0]);
  if (!archive || !folder) {
    progress.End(false, MessageLine(archive ? line.operands[1] : line.operands[0],
                                    "cannot be opened: the name is not valid UTF-8"));
    return kFailed;
  }
  // A blank folder is refused as a usage error before; the export would
  // take it as the root of the drive.
  const std::u16string target = platform::Trim(*folder);
  bool bTargetCreated = false;
  if (const auto problem = TargetFolderProblem(target, bTargetCreated)) {
    progress.End(false, MessageLine(target, *problem));
    return kFailed;
  }
  tool::StreamingRestoreOptions options;
  options.bTargetCreated = bTargetCreated;
  options.bApplyTimes = !line.bNoTimes;
  options.bNoSameOwner = line.bNoSameOwner;
  options.bNoSamePermissions = line.bNoSamePermissions;
  options.nThreads = tool::ThreadsToUse(line.nThreads);
  options.choice.bKeepOld = line.bKeepOld;
  options.choice.bKeepNewer = line.bKeepNewer;
  options.choice.bWildcards = line.bWildcards;
  options.choice.bLeaveImages = !line.bOverwriteImages;
  options.nStripLevels = line.nStripLevels;
  for (std::size_t i = 2; i < line.operands.size(); ++i) {
    options.choice.members.push_back(platform::Utf8ToUtf16Lossy(line.operands[i]));
  }
  for (const std::string& pattern : line.excludes) {
    options.choice.excludes.push_back(platform::Utf8ToUtf16Lossy(pattern));
  }
  CRestoreFeed feed(progress, line.bVerbose, target);
  CProgressDlg window;
  ShowWindowIfAsked(line, window);
  const std::u16string archivePath = platform::Trim(*archive);
  const tool::RestoreOutcome outcome = tool::RestoreStreaming(archivePath, target, options, feed);
  progress.End(outcome.IsWhole(), RestoreReport(outcome, archivePath, target));
  return outcome.IsWhole() ? 0 : kFailed;
}

}  // namespace vorpa::cli
