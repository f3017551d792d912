// backup and restore: the tool's own streaming pipelines, with the few
// things a tool does for people around them. They accept -T and run on the caller's
// thread for now: their own pipeline comes with the streaming package.
#include <string_view>

#include "cli/commands.h"
#include "cli/console.h"
#include "cli/engine_file.h"
#include "cli/streaming_backup.h"
#include "cli/streaming_restore.h"
#include "platform/filesystem.h"
#include "platform/text.h"
#include "vorpa.h"

namespace vorpa::cli {
namespace {

std::string RestoreFailure(int32_t code) {
  switch (code) {
    case VORPA_STEP_2: return "the archive could not be decompressed (exit 2)";
    case VORPA_STEP_3: return "no valid package (exit 3)";
    case VORPA_STEP_4: return "at least one file could not be written (exit 4)";
    default: return "failed (result " + std::to_string(code) + ")";
  }
}

// The export creates only the folders below the target; the tool makes the
// target itself, one level, when it is missing.
void EnsureFolder(const std::u16string& folder) {
  platform::FileStatus status;
  if (!platform::GetFileStatus(folder, status)) platform::CreateFolder(folder);
}

// A shell's completion ends a folder with "/", which the backup export
// refuses (it would meet two separators). Every final slash goes; a path of
// slashes alone keeps one.
std::string WithoutFinalSlashes(std::string_view folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
  return std::string(folder);
}

}  // namespace

int RunBackup(const CommandLine& line) {
  const std::string folderText = WithoutFinalSlashes(line.operands[0]);
  const auto folder = platform::Utf8ToUtf16(folderText);
  const auto target = platform::Utf8ToUtf16(line.operands[1]);
  CProgressLine progress(ProgressOptions(line.bQuiet));
  progress.Attach();
  progress.Begin("backup", folderText);
  if (!folder || !target) {
    progress.End(false, "a path is not valid UTF-8");
    return VORPA_STEP_2;
  }
  const std::u16string trimmed = platform::Trim(*folder);
  if (trimmed.empty()) {
    progress.End(false, "the folder is empty");
    return VORPA_EMPTY_PATH;
  }
  StreamingBackupOptions options;
  options.bRecurse = line.bRecursive;
  options.bQuiet = line.bQuiet;
  options.nThreads = ThreadsToUse(line.nThreads);
  const int result = BackUpStreaming(trimmed, *target + u".pak.bz2", options);
  progress.End(result == 0, "the backup is incomplete (exit " + std::to_string(result) + ")");
  return result;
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
  EnsureFolder(target);
  StreamingRestoreOptions options;
  options.bQuiet = line.bQuiet;
  options.nThreads = ThreadsToUse(line.nThreads);
  const int result = RestoreStreaming(platform::Trim(*archive), target, options);
  progress.End(result == 0, RestoreFailure(result));
  return result;
}

}  // namespace vorpa::cli
