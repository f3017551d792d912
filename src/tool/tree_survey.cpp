/*
 * Turns the files, folders and symbolic links of a tree, met one at a time, into supplement lines.
 * The public methods settle a node's type and link text; the private Add builds the record and
 * passes its line to the sink. Files have to come in the order they are stored, because the first
 * name seen for an inode is the one its later names link to.
 */
#include "tool/tree_survey.h"

#include <algorithm>

#include "platform/text.h"
#include "tool/tree_supplement_text.h"

namespace vorpa::tool {

namespace {

constexpr char16_t kEntrySeparator = u'\\';

NodeTime TimeOf(const platform::FileTime& time) { return {time.nSeconds, time.nNanoseconds}; }

}  // namespace

std::optional<std::string> SupplementPathOf(const std::u16string& entryPath) {
  // A '/' inside a part would turn into a separator: "a/b\c" would come out as three parts instead
  // of two.
  if (entryPath.find(u'/') != std::u16string::npos) return std::nullopt;
  std::u16string path = entryPath;
  std::replace(path.begin(), path.end(), kEntrySeparator, u'/');
  auto text = platform::Utf16ToUtf8(path);
  if (!text || !supplement::IsRelativePath(*text)) return std::nullopt;
  return text;
}

std::optional<std::u16string> EntryPathOf(const std::string& supplementPath) {
  auto path = platform::Utf8ToUtf16(supplementPath);
  // The same clash the other way round: a backslash within a name would split it in two.
  if (!path || path->find(kEntrySeparator) != std::u16string::npos) return std::nullopt;
  std::replace(path->begin(), path->end(), u'/', kEntrySeparator);
  return path;
}

bool CTreeSurvey::AddFile(const std::u16string& entryPath, const platform::NodeStatus& status) {
  if (status.nLinks < 2) return Add(entryPath, NodeType::kFile, status);
  const auto path = SupplementPathOf(entryPath);
  if (!path) return false;
  // try_emplace keeps the path already there: with "a" and then "b" on one inode, "a" is written
  // as a file and "b" as a hard link to "a". The device is part of the key because inode numbers
  // repeat between devices.
  const auto [first, bNew] = m_firstNames.try_emplace({status.nDevice, status.nInode}, *path);
  if (bNew) return Add(entryPath, NodeType::kFile, status);
  return Add(entryPath, NodeType::kHardLink, status, first->second);
}

bool CTreeSurvey::AddFolder(const std::u16string& entryPath, const platform::NodeStatus& status) {
  return Add(entryPath, NodeType::kFolder, status);
}

bool CTreeSurvey::AddSymbolicLink(const std::u16string& entryPath,
                                  const platform::NodeStatus& status, const std::string& text) {
  // The reader refuses a link that is empty or holds a NUL, so no such line is written.
  if (text.empty() || text.find('\0') != std::string::npos) return false;
  return Add(entryPath, NodeType::kSymbolicLink, status, text);
}

bool CTreeSurvey::Add(const std::u16string& entryPath, NodeType type,
                      const platform::NodeStatus& status, std::string link) {
  auto path = SupplementPathOf(entryPath);
  if (!path) return false;
  NodeRecord record;
  record.strPath = std::move(*path);
  record.type = type;
  record.strLink = std::move(link);
  if (type != NodeType::kHardLink) {
    record.nMode = status.nMode;
    record.nOwner = status.nOwner;
    record.nGroup = status.nGroup;
    record.strOwnerName = OwnerName(status.nOwner);
    record.strGroupName = GroupName(status.nGroup);
    record.modified = TimeOf(status.lastWrite);
    record.accessed = TimeOf(status.lastAccess);
  }
  m_sink(FormatNodeRecord(record));
  return true;
}

const std::string& CTreeSurvey::OwnerName(std::uint32_t owner) {
  // The key's presence marks a number as looked up, so an empty name is remembered too. The
  // returned reference outlasts later insertions, since an unordered_map does not move its
  // elements.
  const auto [found, bNew] = m_ownerNames.try_emplace(owner);
  if (bNew) found->second = platform::OwnerNameOf(owner);
  return found->second;
}

const std::string& CTreeSurvey::GroupName(std::uint32_t group) {
  const auto [found, bNew] = m_groupNames.try_emplace(group);
  if (bNew) found->second = platform::GroupNameOf(group);
  return found->second;
}

}  // namespace vorpa::tool
