/*
 * Builds the text line of one node record. CSupplementReader takes the keys back in a fixed order,
 * so the order of the AddKey calls is part of the format.
 */
#include "tool/tree_supplement.h"
#include "tool/tree_supplement_text.h"

namespace vorpa::tool {

namespace {

// Four digits, highest first: 0640 gives 0, 6, 4 and 0 at shifts 9, 6, 3 and 0. Bits above 07777
// are dropped.
std::string OctalMode(std::uint32_t mode) {
  std::string text;
  for (int shift = 9; shift >= 0; shift -= 3)
    text += static_cast<char>('0' + ((mode >> shift) & 7));
  return text;
}

// Adds `value` as it is, so free text has to come through Escape first, or a space in it would
// start a new field.
void AddKey(std::string& line, std::string_view key, std::string_view value) {
  line += ' ';
  line += key;
  line += '=';
  line += value;
}

}  // namespace

std::string FormatNodeRecord(const NodeRecord& record) {
  std::string line = supplement::Escape(record.strPath);
  AddKey(line, "type", supplement::TypeName(record.type));
  if (record.type == NodeType::kHardLink || record.type == NodeType::kSymbolicLink) {
    AddKey(line, "link", supplement::Escape(record.strLink));
  }
  if (record.type != NodeType::kHardLink) {
    AddKey(line, "mode", OctalMode(record.nMode));
    AddKey(line, "uid", std::to_string(record.nOwner));
    AddKey(line, "gid", std::to_string(record.nGroup));
    AddKey(line, "uname", supplement::Escape(record.strOwnerName));
    AddKey(line, "gname", supplement::Escape(record.strGroupName));
    AddKey(line, "mtime", supplement::FormatTime(record.modified));
    AddKey(line, "atime", supplement::FormatTime(record.accessed));
  }
  line += '\n';
  return line;
}

}  // namespace vorpa::tool
