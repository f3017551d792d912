// A restore giving its tree back what the archive's supplement keeps, once
// the package's files are in place: owners, modes and exact times on those
// files, the hard links among them, the symbolic links (made, never
// followed), and the folders, empty ones too, whose modes and times come
// last and deepest first, so that a folder without write permission does
// not stop its own contents and no time moves once set.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/beneath_folders.h"
#include "platform/tree_nodes.h"
#include "tool/tree_supplement.h"

namespace vorpa::tool {

// As GNU tar restores by default: as root, the stored owners (by name where
// the name is known here, else by number) and the stored modes with setuid
// and setgid; as anyone else, the modes less the umask and less setuid and
// setgid, and the owners left as they come.
struct TreeRestorePolicy {
  bool bOwners = false;
  bool bExactModes = false;
  std::uint32_t nUmask = 022;
  bool bTimes = true;
};

TreeRestorePolicy DefaultTreeRestorePolicy(bool bNoSameOwner, bool bNoSamePermissions,
                                           bool bNoTimes);

// What is set on a node for `record`.
platform::NodeAttributes AttributesFor(const NodeRecord& record, const TreeRestorePolicy& policy,
                                       std::optional<std::uint32_t> owner,
                                       std::optional<std::uint32_t> group);

class CTreeRestorer {
 public:
  CTreeRestorer(platform::CBeneathFolders& target, TreeRestorePolicy policy);

  // Each returns 0 or the OS error; nothing outside the target is touched.
  // A file the package wrote: its attributes.
  int ApplyToFile(const NodeRecord& record);
  // What ApplyToFile sets, for whoever sets it elsewhere.
  platform::NodeAttributes AttributesOf(const NodeRecord& record);
  // A hard link replaces the copy of its file that the package wrote.
  int MakeHardLink(const NodeRecord& record);
  // A symbolic link replaces a file there, never a folder.
  int MakeSymbolicLink(const NodeRecord& record);
  // A missing folder is made; its attributes wait for FinishFolders.
  int MakeFolder(const NodeRecord& record);

  struct FolderFailure {
    std::string strPath;
    int nOsError = 0;
  };
  // The folders' attributes, deepest first.
  std::vector<FolderFailure> FinishFolders();

 private:
  int Apply(const NodeRecord& record);
  // Removes a file or link where a link is to be made (not a folder).
  int ClearFor(const std::u16string& path);
  void MakeFoldersAbove(const std::u16string& path);
  std::optional<std::uint32_t> OwnerOf(const NodeRecord& record);
  std::optional<std::uint32_t> GroupOf(const NodeRecord& record);

  platform::CBeneathFolders& m_target;
  TreeRestorePolicy m_policy;
  std::vector<NodeRecord> m_folders;
  std::unordered_map<std::string, std::optional<std::uint32_t>> m_ownersNamed;
  std::unordered_map<std::string, std::optional<std::uint32_t>> m_groupsNamed;
};

}  // namespace vorpa::tool
