/*
 * TARGET is trimmed and then classed as a folder or a file name, by its text first and by the file
 * system only if the text leaves it open. A folder gets the name from FolderName inside it, a file
 * name only the ending it may lack.
 */
#include "tool/backup_target.h"

#include "platform/filesystem.h"
#include "platform/path.h"
#include "platform/text.h"

namespace vorpa::tool {
namespace {

constexpr std::u16string_view kEnding = u".pak.bz2";

bool HasArchiveEnding(const std::u16string& name) {
  // The name must be longer than the ending: a bare ".pak.bz2" does not count and gets the ending
  // again.
  return name.size() > kEnding.size() && platform::HasEndingInAnyCase(name, kEnding);
}

// FOLDER's own name, also for "." or "dir/" ("backup" for a root).
std::u16string FolderName(const std::u16string& folder) {
  std::u16string name = platform::FileNameOf(platform::FullPathOf(folder));
  while (!name.empty() && platform::EndsWithSeparator(name)) name.pop_back();
  return name.empty() ? u"backup" : name;
}

}  // namespace

std::u16string BackupArchiveOf(const std::u16string& folder, const std::u16string& target) {
  std::u16string trimmed = platform::Trim(target);
  platform::FileStatus status;
  const bool bFolder = trimmed.empty() || platform::EndsWithSeparator(trimmed) ||
                       (platform::GetFileStatus(trimmed, status) && status.bIsFolder);
  if (bFolder) {
    // Stops at one character, so that a root "/" is not trimmed to nothing, which would mean the
    // current folder.
    while (trimmed.size() > 1 && (trimmed.back() == u'/' || platform::EndsWithSeparator(trimmed))) {
      trimmed.pop_back();
    }
    const std::u16string base = trimmed.empty() ? u"" : platform::WithSeparator(trimmed);
    return base + FolderName(folder) + std::u16string(kEnding);
  }
  return HasArchiveEnding(trimmed) ? trimmed : trimmed + std::u16string(kEnding);
}

}  // namespace vorpa::tool
