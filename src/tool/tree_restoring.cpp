/*
 * Recreates the tree's links and folders beneath the target and gives nodes their recorded
 * attributes, as far as the policy allows. Files and symbolic links get theirs at once, while
 * folders are remembered by MakeFolder until FinishFolders, which has to run after everything
 * inside them is made. Methods return 0 or an error number, and the owner and group lookups are
 * cached for the restorer's lifetime.
 */
#include "tool/tree_restoring.h"

#include <algorithm>
#include <cerrno>

#include "tool/tree_survey.h"

namespace vorpa::tool {

namespace {

// The setuid and setgid bits, which are dropped unless exact modes are given back.
constexpr std::uint32_t kSetIds = 06000;

platform::FileTime TimeOf(const NodeTime& time) { return {time.nSeconds, time.nNanoseconds}; }

// Counts separators: "a" has depth 0 and "a/b/c" depth 2.
std::size_t DepthOf(const std::string& path) {
  return static_cast<std::size_t>(std::count(path.begin(), path.end(), '/'));
}

// The entry path the platform takes (its separators), or nothing.
std::optional<std::u16string> TargetPathOf(const NodeRecord& record) {
  return EntryPathOf(record.strPath);
}

// A number the system knows by `name`, cached; the stored number else.
std::optional<std::uint32_t> Resolve(
    std::unordered_map<std::string, std::optional<std::uint32_t>>& cache, const std::string& name,
    std::uint32_t stored, std::optional<std::uint32_t> (*lookUp)(const std::string&)) {
  if (name.empty()) return stored;
  // A name the system does not know is cached as an empty value, so it is looked up once and falls
  // back to the stored number each time.
  const auto [found, bNew] = cache.try_emplace(name);
  if (bNew) found->second = lookUp(name);
  return found->second ? found->second : stored;
}

}  // namespace

TreeRestorePolicy DefaultTreeRestorePolicy(bool bNoSameOwner, bool bNoSamePermissions,
                                           bool bNoTimes) {
  // Owners and exact modes both need this right; without it the two options change nothing.
  const bool bRoot = platform::MayGiveFilesAway();
  TreeRestorePolicy policy;
  policy.bOwners = bRoot && !bNoSameOwner;
  policy.bExactModes = bRoot && !bNoSamePermissions;
  policy.nUmask = platform::FileCreationMask();
  policy.bTimes = !bNoTimes;
  return policy;
}

platform::NodeAttributes AttributesFor(const NodeRecord& record, const TreeRestorePolicy& policy,
                                       std::optional<std::uint32_t> owner,
                                       std::optional<std::uint32_t> group) {
  platform::NodeAttributes attributes;
  if (record.type != NodeType::kSymbolicLink) {
    // With a umask of 022, a stored 04755 becomes 0755 and 01777 becomes 01755: the sticky bit
    // survives, the set-ID bits do not.
    attributes.mode =
        policy.bExactModes ? record.nMode : record.nMode & ~policy.nUmask & ~kSetIds & 07777U;
  }
  if (policy.bOwners) {
    attributes.owner = owner;
    attributes.group = group;
  }
  if (policy.bTimes) {
    attributes.times.lastWrite = TimeOf(record.modified);
    attributes.times.lastAccess = TimeOf(record.accessed);
  }
  return attributes;
}

CTreeRestorer::CTreeRestorer(platform::CBeneathFolders& target, TreeRestorePolicy policy)
    : m_target(target), m_policy(policy) {}

int CTreeRestorer::ApplyToFile(const NodeRecord& record) { return Apply(record); }

// No attributes are applied here, because a hard link shares them with its first name.
int CTreeRestorer::MakeHardLink(const NodeRecord& record) {
  const auto path = TargetPathOf(record);
  const auto existing = EntryPathOf(record.strLink);
  if (!path || !existing) return ENOENT;
  // Whatever non-folder holds the name has to go first, as a link cannot be created over an
  // existing name.
  if (const int error = ClearFor(*path)) return error;
  return platform::MakeHardLinkBeneath(m_target, *path, *existing);
}

int CTreeRestorer::MakeSymbolicLink(const NodeRecord& record) {
  const auto path = TargetPathOf(record);
  if (!path) return ENOENT;
  MakeFoldersAbove(*path);
  if (const int error = ClearFor(*path)) return error;
  if (const int error = platform::MakeSymbolicLinkBeneath(m_target, *path, record.strLink)) {
    return error;
  }
  return Apply(record);
}

int CTreeRestorer::MakeFolder(const NodeRecord& record) {
  const auto path = TargetPathOf(record);
  if (!path) return ENOENT;
  MakeFoldersAbove(*path);
  if (const int error = platform::MakeFolderBeneath(m_target, *path);
      error != 0 && error != EEXIST) {
    return error;
  }
  // Attributes wait, because making entries inside would move the folder's last-write time again,
  // and a mode without write permission could keep them from being made.
  m_folders.push_back(record);
  return 0;
}

std::vector<CTreeRestorer::FolderFailure> CTreeRestorer::FinishFolders() {
  // Deepest first; of one depth, the later first, as the walk went.
  std::stable_sort(m_folders.begin(), m_folders.end(), [](const auto& a, const auto& b) {
    // Children go before their parents, since a parent's restored mode could take away the search
    // permission needed to reach them.
    return DepthOf(a.strPath) > DepthOf(b.strPath);
  });
  std::vector<FolderFailure> failures;
  for (const NodeRecord& folder : m_folders) {
    // A failure is recorded and the loop goes on, so one folder does not cost the others their
    // attributes.
    if (const int error = Apply(folder)) failures.push_back({folder.strPath, error});
  }
  m_folders.clear();
  return failures;
}

// A folder that holds links or folders only has no file to make it.
void CTreeRestorer::MakeFoldersAbove(const std::u16string& path) {
  const std::size_t last = path.find_last_of(u'\\');
  // The separator is kept: "a\b\c" asks for "a\b\", and a path without one needs no folder. The
  // result is not looked at here; the creation that follows returns its own error.
  if (last != std::u16string::npos) m_target.CreateFolders(path.substr(0, last + 1));
}

int CTreeRestorer::ClearFor(const std::u16string& path) {
  const int error = platform::RemoveNonFolderBeneath(m_target, path);
  // Nothing at the path is the wanted state, so ENOENT becomes success; other errors stop the
  // caller before it makes its link.
  return error == ENOENT ? 0 : error;
}

platform::NodeAttributes CTreeRestorer::AttributesOf(const NodeRecord& record) {
  return AttributesFor(record, m_policy, OwnerOf(record), GroupOf(record));
}

int CTreeRestorer::Apply(const NodeRecord& record) {
  const auto path = TargetPathOf(record);
  if (!path) return ENOENT;
  return platform::SetNodeAttributesBeneath(m_target, *path, AttributesOf(record));
}

std::optional<std::uint32_t> CTreeRestorer::OwnerOf(const NodeRecord& record) {
  // Without the right to set owners, no name is looked up and the attribute stays unset.
  if (!m_policy.bOwners) return std::nullopt;
  return Resolve(m_ownersNamed, record.strOwnerName, record.nOwner, &platform::OwnerNamed);
}

std::optional<std::uint32_t> CTreeRestorer::GroupOf(const NodeRecord& record) {
  if (!m_policy.bOwners) return std::nullopt;
  return Resolve(m_groupsNamed, record.strGroupName, record.nGroup, &platform::GroupNamed);
}

}  // namespace vorpa::tool
