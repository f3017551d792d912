#include "tool/restore_selection.h"

#include "platform/filesystem.h"

namespace vorpa::tool {
namespace {

// Levels joined by "/", no separator at either end.
std::u16string Normalized(std::u16string path) {
  for (char16_t& c : path) {
    if (c == u'\\') c = u'/';
  }
  while (!path.empty() && path.back() == u'/') path.pop_back();
  while (path.starts_with(u"./")) path.erase(0, 2);
  while (!path.empty() && path.front() == u'/') path.erase(0, 1);
  return path;
}

}  // namespace

CRestoreSelection::CRestoreSelection(RestoreChoice choice)
    : m_choice(std::move(choice)), m_matched(m_choice.members.size(), false) {
  for (std::u16string& member : m_choice.members) member = Normalized(member);
}

bool CRestoreSelection::IsSelected(const EntryRecord& head) {
  if (m_choice.members.empty()) return true;
  std::u16string folder = Normalized(head.strFolder);
  const std::u16string path = folder.empty() ? head.strName : folder + u"/" + head.strName;
  bool bSelected = false;
  for (std::size_t i = 0; i < m_choice.members.size(); ++i) {
    const std::u16string& member = m_choice.members[i];
    if (path == member || member.empty() || path.starts_with(member + u"/")) {
      m_matched[i] = true;
      bSelected = true;
    }
  }
  return bSelected;
}

EntryFate CRestoreSelection::FateOf(const EntryRecord& head, const std::u16string& path) {
  if (!IsSelected(head)) return EntryFate::kNotSelected;
  if (!m_choice.bKeepOld && !m_choice.bKeepNewer) return EntryFate::kWrite;
  platform::FileStatus status;
  if (!platform::GetFileStatus(path, status)) return EntryFate::kWrite;
  if (m_choice.bKeepOld) return EntryFate::kKeptExisting;
  // A stored time that is unknown (-1) cannot show the entry to be newer:
  // the file there is kept, as nothing is replaced without reason.
  if (head.times.modified == kUnrepresentableTime) return EntryFate::kKeptUnknownTime;
  return status.nLastWriteTime > head.times.modified ? EntryFate::kKeptNewer : EntryFate::kWrite;
}

std::vector<std::u16string> CRestoreSelection::Unmatched() const {
  std::vector<std::u16string> unmatched;
  for (std::size_t i = 0; i < m_matched.size(); ++i) {
    if (!m_matched[i]) unmatched.push_back(m_choice.members[i]);
  }
  return unmatched;
}

}  // namespace vorpa::tool
