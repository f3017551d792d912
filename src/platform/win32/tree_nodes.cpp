/*
 * Refuses tree-node work on Windows without touching the disk. Calls that would read, make, remove
 * or change a node return one error code, while the plain queries give fixed answers: false, zero,
 * an empty name or no id. No state is kept, so the order of calls does not matter.
 */
#include "platform/tree_nodes.h"

#include "platform/win32/win32_api.h"

namespace vorpa::platform {

// The tool keeps no tree beside its package on Windows.
namespace {
constexpr int kNotSupported = ERROR_NOT_SUPPORTED;
}  // namespace

bool HasTreeNodes() { return false; }
bool MayGiveFilesAway() { return false; }
// A zero mask takes no permission bits away.
std::uint32_t FileCreationMask() { return 0; }

// The output argument is left untouched, here and in the other readers, so callers must check the
// returned code before using it.
int ReadNodeStatus(const std::u16string&, NodeStatus&) { return kNotSupported; }
int ReadSymbolicLinkText(const std::u16string&, std::string&) { return kNotSupported; }
int ReadNodeStatusBeneath(CBeneathFolders&, const std::u16string&, NodeStatus&) {
  return kNotSupported;
}
int ReadSymbolicLinkTextBeneath(CBeneathFolders&, const std::u16string&, std::string&) {
  return kNotSupported;
}
std::string OwnerNameOf(std::uint32_t) { return {}; }
std::string GroupNameOf(std::uint32_t) { return {}; }
// nullopt rather than 0, because 0 would itself be a valid id.
std::optional<std::uint32_t> OwnerNamed(const std::string&) { return std::nullopt; }
std::optional<std::uint32_t> GroupNamed(const std::string&) { return std::nullopt; }

int MakeSymbolicLinkBeneath(CBeneathFolders&, const std::u16string&, const std::string&) {
  return kNotSupported;
}

int MakeHardLinkBeneath(CBeneathFolders&, const std::u16string&, const std::u16string&) {
  return kNotSupported;
}

int RemoveNonFolderBeneath(CBeneathFolders&, const std::u16string&) { return kNotSupported; }
int MakeFolderBeneath(CBeneathFolders&, const std::u16string&) { return kNotSupported; }

int SetNodeAttributesBeneath(CBeneathFolders&, const std::u16string&, const NodeAttributes&) {
  return kNotSupported;
}

}  // namespace vorpa::platform
