#include "tool/stripped_paths.h"

#include <string>

namespace vorpa::tool {
namespace {

template <typename Char>
bool IsSeparator(Char c) {
  return c == Char('/') || c == Char('\\');
}

// Where the path starts once `levels` levels ended by a separator are
// dropped; npos when it has fewer.
template <typename Text>
std::size_t StartAfter(const Text& path, unsigned levels) {
  std::size_t at = 0;
  for (unsigned dropped = 0; dropped < levels; ++dropped) {
    while (at < path.size() && IsSeparator(path[at])) ++at;
    while (at < path.size() && !IsSeparator(path[at])) ++at;
    if (at == path.size()) return Text::npos;
    ++at;
  }
  while (at < path.size() && IsSeparator(path[at])) ++at;
  return at;
}

// A supplement path ("/" between levels, no final one) less its first
// `levels` levels, or none when nothing is left.
std::optional<std::string> Stripped(const std::string& path, unsigned levels) {
  const std::size_t start = StartAfter(path, levels);
  if (start == std::string::npos || start == path.size()) return std::nullopt;
  return path.substr(start);
}

}  // namespace

std::optional<EntryRecord> StrippedHead(const EntryRecord& head, unsigned levels) {
  if (levels == 0) return head;
  const std::size_t start = StartAfter(head.strFolder, levels);
  if (start == std::u16string::npos) return std::nullopt;
  EntryRecord stripped = head;
  stripped.strFolder.erase(0, start);
  return stripped;
}

std::optional<NodeRecord> StrippedNode(NodeRecord record, unsigned levels) {
  if (levels == 0) return record;
  auto path = Stripped(record.strPath, levels);
  if (!path) return std::nullopt;
  record.strPath = std::move(*path);
  if (record.type == NodeType::kHardLink) {
    auto first = Stripped(record.strLink, levels);
    if (!first) return std::nullopt;
    record.strLink = std::move(*first);
  }
  return record;
}

std::vector<NodeRecord> StrippedNodes(std::vector<NodeRecord> records, unsigned levels) {
  if (levels == 0) return records;
  std::vector<NodeRecord> kept;
  for (NodeRecord& record : records) {
    if (auto stripped = StrippedNode(std::move(record), levels))
      kept.push_back(std::move(*stripped));
  }
  return kept;
}

}  // namespace vorpa::tool
