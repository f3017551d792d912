// Whether the node at a supplement record's path agrees with it, as
// `tar -d` compares: its type, a link's target, its mode, owner and group,
// and its last-write time (to the nanosecond); a hard link, that it is the
// same file as the name it shares. Contents are the package entry's part
// (entry_comparison.h). Only reads, beneath the folder, no link followed.
#pragma once

#include <cstdint>

#include "platform/beneath_folders.h"
#include "tool/tree_supplement.h"

namespace vorpa::tool {

enum NodeDifference : std::uint32_t {
  kNodeMissing = 1U << 0,  // nOsError says why it cannot be looked at
  kNodeType = 1U << 1,
  kNodeLinkTarget = 1U << 2,
  kNodeMode = 1U << 3,
  kNodeOwner = 1U << 4,  // owner or group
  kNodeModified = 1U << 5,
  kNodeNotLinked = 1U << 6,  // a hard link that is another file
};

struct NodeComparison {
  std::uint32_t nDifferences = 0;  // NodeDifference bits; 0: the same
  int nOsError = 0;
};

NodeComparison CompareNode(const NodeRecord& record, platform::CBeneathFolders& folder);

}  // namespace vorpa::tool
