// A backup's account of its tree for the archive's supplement: each stored
// file as it was when stored (or as a hard link of one stored before it),
// and the folders and symbolic links, which the package cannot hold. Each
// node becomes its supplement line at once, handed to the sink.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "platform/tree_nodes.h"
#include "tool/tree_supplement.h"

namespace vorpa::tool {

// A package entry's path ("sub\\name") as the supplement writes it
// ("sub/name"), and back; nullopt where the other side cannot hold it.
std::optional<std::string> SupplementPathOf(const std::u16string& entryPath);
std::optional<std::u16string> EntryPathOf(const std::string& supplementPath);

class CTreeSurvey {
 public:
  using LineSink = std::function<void(const std::string& line)>;

  explicit CTreeSurvey(LineSink sink) : m_sink(std::move(sink)) {}

  // Each is false when the path cannot be written in the supplement.
  bool AddFile(const std::u16string& entryPath, const platform::NodeStatus& status);
  bool AddFolder(const std::u16string& entryPath, const platform::NodeStatus& status);
  bool AddSymbolicLink(const std::u16string& entryPath, const platform::NodeStatus& status,
                       const std::string& text);

 private:
  bool Add(const std::u16string& entryPath, NodeType type, const platform::NodeStatus& status,
           std::string link = {});
  const std::string& OwnerName(std::uint32_t owner);
  const std::string& GroupName(std::uint32_t group);

  LineSink m_sink;
  // The first stored name of each file that has more than one.
  std::map<std::pair<std::uint64_t, std::uint64_t>, std::string> m_firstNames;
  std::unordered_map<std::uint32_t, std::string> m_ownerNames;
  std::unordered_map<std::uint32_t, std::string> m_groupNames;
};

}  // namespace vorpa::tool
