// backup and restore: the two package exports, with the few things a tool
// does for people around them. They accept -T and run on the caller's
// thread for now: their own pipeline comes with the streaming package.
#include <string_view>

#include "cli/commands.h"
#include "cli/console.h"
#include "platform/filesystem.h"
#include "platform/text.h"
#include "vorpa.h"

namespace vorpa::cli {
namespace {

const VORPA_WCHAR* Wide(const std::u16string& text) {
  return reinterpret_cast<const VORPA_WCHAR*>(text.c_str());
}

std::string BackupFailure(int32_t code) {
  switch (code) {
    case VORPA_EMPTY_PATH: return "the folder is empty";
    case VORPA_STEP_2: return "a file or folder could not be read (result 2)";
    case VORPA_STEP_3: return "the package could not be written (result 3)";
    case VORPA_STEP_4: return "the package could not be compressed (result 4)";
    case VORPA_STEP_5: return "the uncompressed package could not be deleted (result 5)";
    default: return "failed (result " + std::to_string(code) + ")";
  }
}

std::string RestoreFailure(int32_t code) {
  switch (code) {
    case VORPA_EMPTY_PATH: return "the archive path is empty";
    case VORPA_STEP_2: return "the archive could not be decompressed (result 2)";
    case VORPA_STEP_3: return "no valid package (damaged, truncated, another version; result 3)";
    case VORPA_STEP_4: return "at least one file could not be written (result 4)";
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
  const int32_t result = CompressTarBZip(Wide(*folder), Wide(*target), line.bRecursive ? 1 : 0);
  progress.End(result == VORPA_OK, BackupFailure(result));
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
  const int32_t result = UncompressTarBZip(Wide(*archive), Wide(*folder));
  progress.End(result == VORPA_OK, RestoreFailure(result));
  return result;
}

}  // namespace vorpa::cli
