#include "platform/name_case.h"

#include <cwctype>

namespace vorpa::platform {

// ext4, XFS and btrfs tell every name apart; a case-folding folder is rare
// enough that the restore takes names as they are spelled.
bool FolderIgnoresCase(const std::u16string&) { return false; }

std::u16string UpperCaseName(std::u16string_view name) {
  std::u16string upper(name);
  for (char16_t& unit : upper) {
    if (unit >= 0xD800 && unit <= 0xDFFF) continue;  // half of a pair: no case
    const auto mapped = std::towupper(static_cast<wint_t>(unit));
    if (mapped <= 0xFFFF) unit = static_cast<char16_t>(mapped);
  }
  return upper;
}

}  // namespace vorpa::platform
