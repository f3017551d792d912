#include "tool/restore_selection.h"

#include "platform/filesystem.h"
#include "tool/exclusion.h"
#include "tool/stripped_paths.h"
#include "tool/tree_survey.h"

namespace vorpa::tool {
namespace {

// No separator at either end, no leading "./"; a pattern keeps its "\",
// which escapes the character after it.
std::u16string Trimmed(std::u16string path) {
  while (!path.empty() && path.back() == u'/') path.pop_back();
  while (path.starts_with(u"./")) path.erase(0, 2);
  while (!path.empty() && path.front() == u'/') path.erase(0, 1);
  return path;
}

// Levels joined by "/", no separator at either end.
std::u16string Normalized(std::u16string path) {
  for (char16_t& c : path) {
    if (c == u'\\') c = u'/';
  }
  return Trimmed(std::move(path));
}

}  // namespace

CRestoreSelection::CRestoreSelection(RestoreChoice choice)
    : m_choice(std::move(choice)),
      m_exclusion(m_choice.excludes),
      m_matched(m_choice.members.size(), false) {
  for (std::u16string& member : m_choice.members) {
    member = m_choice.bWildcards ? Trimmed(member) : Normalized(member);
  }
}

// A pattern, as tar takes one, selects what it matches whole and all below
// a folder it matches.
bool CRestoreSelection::Matches(const std::u16string& member, const std::u16string& path) const {
  if (member.empty()) return true;
  if (!m_choice.bWildcards) return path == member || path.starts_with(member + u"/");
  for (std::size_t end = path.find(u'/'); end != std::u16string::npos;
       end = path.find(u'/', end + 1)) {
    if (MatchesPattern(member, std::u16string_view(path).substr(0, end))) return true;
  }
  return MatchesPattern(member, path);
}

bool CRestoreSelection::IsSelected(const EntryRecord& head) {
  std::u16string folder = Normalized(head.strFolder);
  const std::u16string path = folder.empty() ? head.strName : folder + u"/" + head.strName;
  // Left out before the members see it, so a member of only excluded
  // entries is not found, as tar says too.
  if (!m_exclusion.IsEmpty() && m_exclusion.Excludes(path)) return false;
  if (m_choice.members.empty()) return true;
  bool bSelected = false;
  for (std::size_t i = 0; i < m_choice.members.size(); ++i) {
    if (Matches(m_choice.members[i], path)) {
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

std::optional<NodeRecord> ChosenNode(NodeRecord record, const CExclusion& exclusion,
                                     unsigned nStripLevels) {
  auto stripped = StrippedNode(std::move(record), nStripLevels);
  if (!stripped || exclusion.IsEmpty()) return stripped;
  const auto Excluded = [&exclusion](const std::string& supplementPath) {
    const auto path = EntryPathOf(supplementPath);
    return !path || exclusion.Excludes(*path);
  };
  if (Excluded(stripped->strPath) ||
      (stripped->type == NodeType::kHardLink && Excluded(stripped->strLink))) {
    return std::nullopt;
  }
  return stripped;
}

std::vector<NodeRecord> ChosenNodes(std::vector<NodeRecord> records,
                                    const std::vector<std::u16string>& excludes,
                                    unsigned nStripLevels) {
  const CExclusion exclusion(excludes);
  std::vector<NodeRecord> chosen;
  for (NodeRecord& record : records) {
    if (auto kept = ChosenNode(std::move(record), exclusion, nStripLevels)) {
      chosen.push_back(std::move(*kept));
    }
  }
  return chosen;
}

}  // namespace vorpa::tool
