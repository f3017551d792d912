// --strip-components, as tar takes it: the first levels of each path are
// dropped before anything else sees it (the selection, the case rule, the
// placement); a path with no more levels than that is left out. The
// package's entries and the tree's account follow the same rule.
#pragma once

#include <optional>
#include <vector>

#include "package/entry_record.h"
#include "tool/tree_supplement.h"

namespace vorpa::tool {

// The entry with `levels` levels of its folder dropped; none when its
// folder has fewer (empty levels, as in "a\\\\b", do not count).
std::optional<EntryRecord> StrippedHead(const EntryRecord& head, unsigned levels);
// The nodes whose paths keep at least one level, with those dropped; a hard
// link goes with its first name when that one has too few. A symbolic
// link's target text is left as it is.
std::vector<NodeRecord> StrippedNodes(std::vector<NodeRecord> records, unsigned levels);
// One node so, as the account is read.
std::optional<NodeRecord> StrippedNode(NodeRecord record, unsigned levels);

}  // namespace vorpa::tool
