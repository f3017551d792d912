// backup and restore: the tool's own streaming pipelines, with the few
// things a tool does for people around them. They accept -T and run on the caller's
// thread for now: their own pipeline comes with the streaming package.
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "cli/backup_messages.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/streaming_backup.h"
#include "cli/streaming_restore.h"
#include "platform/filesystem.h"
#include "platform/text.h"
#include "progress/progress_dlg.h"
#include "tool/backup_target.h"
#include "tool/engine_file.h"
#include "tool/exclusion.h"
#include "vorpa.h"

namespace vorpa::cli {
namespace {

// --window: the library's window beside the line, fed by the same
// notifications, when a display is there; never with -q.
void ShowWindowIfAsked(const CommandLine& line, CProgressDlg& window) {
  if (line.bWindow && !line.bQuiet) window.Create();
}

std::string RestoreFailure(int32_t code) {
  switch (code) {
    case VORPA_STEP_2: return "the archive could not be decompressed";
    case VORPA_STEP_3: return "no valid package";
    case VORPA_STEP_4: return "at least one file was not written";
    default: return "failed (result " + std::to_string(code) + ")";
  }
}

// The restore creates only the folders below the target; the tool makes the
// target itself, one level, when it is missing. What is wrong with it, if
// anything.
std::optional<std::string> TargetFolderProblem(const std::u16string& folder) {
  platform::FileStatus status;
  if (platform::GetFileStatus(folder, status)) {
    if (status.bIsFolder) return std::nullopt;
    return "cannot be restored into: not a folder";
  }
  if (platform::CreateFolder(folder)) return std::nullopt;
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

int Refuse(const CommandLine& line, const std::string& path, const std::string& reason) {
  TellFailure(line.bQuiet, path, reason);
  return kFailed;
}

// The --exclude patterns and those of each --exclude-from file, one a line;
// nullptr when such a file cannot be read (it is named).
std::shared_ptr<const tool::CExclusion> MakeExclusion(const CommandLine& line) {
  std::vector<std::u16string> patterns;
  for (const std::string& pattern : line.excludes) {
    patterns.push_back(platform::Utf8ToUtf16Lossy(pattern));
  }
  for (const std::string& name : line.excludeFiles) {
    std::ifstream file(std::filesystem::u8path(name));
    if (!file) {
      Refuse(line, name, "the patterns cannot be read");
      return nullptr;
    }
    for (std::string pattern; std::getline(file, pattern);) {
      if (!pattern.empty() && pattern.back() == '\r') pattern.pop_back();
      if (!pattern.empty()) patterns.push_back(platform::Utf8ToUtf16Lossy(pattern));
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
  StreamingBackupOptions options;
  options.bRecurse = line.bRecursive;
  options.bQuiet = line.bQuiet;
  options.bVerbose = line.bVerbose;
  options.bDryRun = line.bDryRun;
  options.bIgnoreFailedRead = line.bIgnoreFailedRead;
  options.nThreads = tool::ThreadsToUse(line.nThreads);
  if (!exclusion->IsEmpty()) {
    options.exclude = [exclusion](const std::u16string& relative) {
      return exclusion->Excludes(relative);
    };
  }
  CProgressLine progress(ProgressOptions(line.bQuiet));
  progress.Attach();
  progress.Begin("backup", folderText);
  options.pLine = &progress;
  CProgressDlg window;
  ShowWindowIfAsked(line, window);
  const int result = BackUpStreaming(trimmed, archive, options);
  progress.End(result == 0, "the backup is incomplete");
  return result == 0 ? 0 : kFailed;
}

int RunRestore(const CommandLine& line) {
  const auto archive = platform::Utf8ToUtf16(line.operands[0]);
  const auto folder = platform::Utf8ToUtf16(line.operands[1]);
  CProgressLine progress(ProgressOptions(line.bQuiet));
  progress.Attach();
  progress.Begin("restore", line.operands[0]);
  if (!archive || !folder) {
    progress.End(false, "a path is not valid UTF-8");
    return VORPA_STEP_2;
  }
  // The export would take a blank folder as the root of the drive.
  const std::u16string target = platform::Trim(*folder);
  if (target.empty()) {
    progress.End(false, "the folder to restore into is empty");
    return kUsageError;
  }
  if (const auto problem = TargetFolderProblem(target)) {
    progress.End(false, "");
    return Refuse(line, Shown(target), *problem);
  }
  StreamingRestoreOptions options;
  options.bQuiet = line.bQuiet;
  options.bVerbose = line.bVerbose;
  options.bApplyTimes = !line.bNoTimes;
  options.nThreads = tool::ThreadsToUse(line.nThreads);
  options.choice.bKeepOld = line.bKeepOld;
  options.choice.bKeepNewer = line.bKeepNewer;
  for (std::size_t i = 2; i < line.operands.size(); ++i) {
    options.choice.members.push_back(platform::Utf8ToUtf16Lossy(line.operands[i]));
  }
  options.pLine = &progress;
  CProgressDlg window;
  ShowWindowIfAsked(line, window);
  const int result = RestoreStreaming(platform::Trim(*archive), target, options);
  progress.End(result == 0, RestoreFailure(result));
  return result == 0 ? 0 : kFailed;
}

}  // namespace vorpa::cli
