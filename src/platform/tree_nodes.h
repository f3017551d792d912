// The things of a Unix tree beside its files' contents, which the tool's
// archive keeps apart from its package: what a path is (a link at its last
// level is the link), a symbolic link's text, the names of owners, and, for
// a restore, links made and attributes set beneath its target, each path
// resolved as the target's files are (no link followed on the way).
// Windows keeps none of them here: HasTreeNodes() is false and every call
// fails with the system's "not supported".
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/beneath_folders.h"
#include "platform/file_stamp.h"

namespace vorpa::platform {

bool HasTreeNodes();

// Whether the process may give files away and set any mode (root).
bool MayGiveFilesAway();
// The permission bits a new file does not get (the umask).
std::uint32_t FileCreationMask();

enum class NodeKind { kFile, kFolder, kSymbolicLink, kOther };

struct NodeStatus {
  NodeKind kind = NodeKind::kOther;
  std::uint32_t nMode = 0;  // permission bits with setuid, setgid and sticky
  std::uint32_t nOwner = 0;
  std::uint32_t nGroup = 0;
  FileTime lastWrite;
  FileTime lastAccess;
  std::uint64_t nDevice = 0;  // with the inode, which file it is
  std::uint64_t nInode = 0;
  std::uint64_t nLinks = 0;  // names the file has
  std::uint64_t nSize = 0;
};

// Each returns 0 or the OS error (for SystemErrorText).
int ReadNodeStatus(const std::u16string& path, NodeStatus& status);
// The link's text as its bytes, which need not be UTF-8.
int ReadSymbolicLinkText(const std::u16string& path, std::string& text);

// The same beneath a verify's or a restore's target, no link followed on
// the way.
int ReadNodeStatusBeneath(CBeneathFolders& folders, const std::u16string& relative,
                          NodeStatus& status);
int ReadSymbolicLinkTextBeneath(CBeneathFolders& folders, const std::u16string& relative,
                                std::string& text);

// Empty when the system knows no name for the number.
std::string OwnerNameOf(std::uint32_t owner);
std::string GroupNameOf(std::uint32_t group);
std::optional<std::uint32_t> OwnerNamed(const std::string& name);
std::optional<std::uint32_t> GroupNamed(const std::string& name);

// Beneath a restore's target: a symbolic link holding `text` (nothing is
// there yet), and a second name for the file at `existing`.
int MakeSymbolicLinkBeneath(CBeneathFolders& folders, const std::u16string& relative,
                            const std::string& text);
int MakeHardLinkBeneath(CBeneathFolders& folders, const std::u16string& relative,
                        const std::u16string& existing);

// Removes what is at `relative` unless it is a folder (EISDIR then).
int RemoveNonFolderBeneath(CBeneathFolders& folders, const std::u16string& relative);
// A missing folder; EEXIST when something is there.
int MakeFolderBeneath(CBeneathFolders& folders, const std::u16string& relative);

struct NodeAttributes {
  std::optional<std::uint32_t> mode;  // not for a symbolic link: it has none
  std::optional<std::uint32_t> owner;
  std::optional<std::uint32_t> group;
  FileTimes times;
};

// Sets what is given on the node itself (a symbolic link, not what it leads
// to): the owner first, as giving a file away clears its setuid bit, then
// the mode, then the times.
int SetNodeAttributesBeneath(CBeneathFolders& folders, const std::u16string& relative,
                             const NodeAttributes& attributes);

}  // namespace vorpa::platform
