/*
 * Compares one supplement record with the node on disk and returns the differences as bits. A node
 * that cannot be looked at, a hard link and a wrong type each end the comparison early; otherwise
 * the attributes and, for a symbolic link, the target text are compared and their bits combined.
 */
#include "tool/tree_comparison.h"

#include "platform/tree_nodes.h"
#include "tool/tree_survey.h"

namespace vorpa::tool {

namespace {

platform::NodeKind KindOf(NodeType type) {
  switch (type) {
    case NodeType::kFolder: return platform::NodeKind::kFolder;
    case NodeType::kSymbolicLink: return platform::NodeKind::kSymbolicLink;
    // Files and hard links both map to a regular file, though CompareNode settles hard links
    // before it asks.
    default: return platform::NodeKind::kFile;
  }
}

// 0, or the OS error that keeps the node at `path` from being looked at.
int Look(platform::CBeneathFolders& folder, const std::string& path, platform::NodeStatus& status) {
  const auto entryPath = EntryPathOf(path);
  // The -1 marks a record path that has no entry path; it is no OS error number but still counts
  // as a failure.
  return entryPath ? platform::ReadNodeStatusBeneath(folder, *entryPath, status) : -1;
}

// Differences add up: a mode of 0600 against a recorded 0644 gives 8, a last-write time one
// nanosecond off gives 32, and both together 40.
std::uint32_t AttributeDifferences(const NodeRecord& record, const platform::NodeStatus& status) {
  std::uint32_t differences = 0;
  // A link's own mode means nothing on Linux.
  if (record.type != NodeType::kSymbolicLink && status.nMode != record.nMode) {
    differences |= kNodeMode;
  }
  if (status.nOwner != record.nOwner || status.nGroup != record.nGroup) differences |= kNodeOwner;
  if (status.lastWrite.nSeconds != record.modified.nSeconds ||
      status.lastWrite.nNanoseconds != record.modified.nNanoseconds) {
    differences |= kNodeModified;
  }
  return differences;
}

}  // namespace

NodeComparison CompareNode(const NodeRecord& record, platform::CBeneathFolders& folder) {
  NodeComparison comparison;
  platform::NodeStatus status;
  if (const int error = Look(folder, record.strPath, status)) {
    comparison.nDifferences = kNodeMissing;
    comparison.nOsError = error;
    return comparison;
  }
  if (record.type == NodeType::kHardLink) {
    platform::NodeStatus first;
    // An inode number is unique just within its device, so both must match. A first name that
    // cannot be looked at also counts as not linked.
    const bool bSame = Look(folder, record.strLink, first) == 0 &&
                       first.nDevice == status.nDevice && first.nInode == status.nInode;
    comparison.nDifferences = bSame ? 0U : std::uint32_t{kNodeNotLinked};
    return comparison;
  }
  if (status.kind != KindOf(record.type)) {
    comparison.nDifferences = kNodeType;
    return comparison;
  }
  comparison.nDifferences = AttributeDifferences(record, status);
  if (record.type == NodeType::kSymbolicLink) {
    std::string text;
    const auto entryPath = EntryPathOf(record.strPath);
    if (!entryPath || platform::ReadSymbolicLinkTextBeneath(folder, *entryPath, text) != 0 ||
        text != record.strLink) {
      // Added to the attribute bits, so a link with another owner and another target reports 16 +
      // 4 = 20.
      comparison.nDifferences |= kNodeLinkTarget;
    }
  }
  return comparison;
}

}  // namespace vorpa::tool
