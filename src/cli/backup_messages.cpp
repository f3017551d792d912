#include "cli/backup_messages.h"

#include "cli/entry_text.h"
#include "platform/path.h"
#include "platform/system.h"

namespace vorpa::cli {
namespace {

std::string Count(std::uint64_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

void Append(std::string& list, const std::string& item) {
  if (!list.empty()) list += ", ";
  list += item;
}

}  // namespace

std::string Shown(const std::u16string& path) { return Visible(platform::ShownPathOf(path)); }

std::string LeftOutText(const LeftOutFile& file) {
  std::string reason;
  switch (file.reason) {
    case LeftOutReason::kUnrepresentableName:
      reason = "name not representable in a package (not UTF-8, or holding a backslash)";
      break;
    case LeftOutReason::kDanglingLink: reason = "dangling symbolic link"; break;
    case LeftOutReason::kTooLarge:
      reason = "larger than 2 GiB, which the package format cannot hold";
      break;
    case LeftOutReason::kNotReadable:
      reason = "cannot be read: " + platform::SystemErrorText(file.nOsError);
      break;
    case LeftOutReason::kVanished: reason = "vanished before it could be read"; break;
    case LeftOutReason::kFolderNotReadable:
      reason = "folder cannot be read; nothing below it is stored";
      break;
  }
  return "vorpa: " + Shown(file.strPath) + ": " + reason + "\n";
}

std::string ChangedText(const ChangedFile& file) {
  if (file.change == ChangedFile::Change::kNotOpened) {
    return "vorpa: " + Shown(file.strPath) + ": could not be opened any more (stored empty): " +
           platform::SystemErrorText(file.nOsError) + "\n";
  }
  return "vorpa: " + Shown(file.strPath) + ": shrank while it was read; " +
         std::to_string(file.nMissingBytes) + " missing bytes stored as zeros\n";
}

std::string PassedOverSummary(const PassedOverCounts& counts) {
  std::string list;
  if (counts.nLinksToFolders > 0) {
    Append(list, Count(counts.nLinksToFolders, "link to a folder not entered",
                       "links to folders not entered"));
  }
  if (counts.nSpecialFiles > 0) {
    Append(list,
           Count(counts.nSpecialFiles, "pipe, socket or device", "pipes, sockets or devices"));
  }
  if (counts.nFoldersNotEntered > 0) {
    Append(list, Count(counts.nFoldersNotEntered, "sub-folder left out (no recursion)",
                       "sub-folders left out (no recursion)"));
  }
  if (counts.nEmptyFolders > 0) {
    Append(list, Count(counts.nEmptyFolders, "empty folder", "empty folders"));
  }
  if (list.empty()) return {};
  return "vorpa: not stored, as the package format cannot hold them: " + list +
         " (nor file modes and owners)\n";
}

}  // namespace vorpa::cli
