// Whether an entry's file, given its name and relative folder, stays inside
// the target folder. Pure: no file system is asked, nothing is repaired.
// Links already inside the target are the extraction's open to refuse.
#pragma once

#include <string_view>

namespace vorpa {

enum class Placement {
  kInside,
  kEmptyName,
  kDotName,           // "." or ".."
  kSeparatorInName,   // a backslash or a slash
  kColonInName,       // where a colon is drive or stream syntax
  kRootedFolder,      // the folder begins with a separator
  kColonInFolder,     // where a colon is drive or stream syntax
  kDotLevelInFolder,  // a "." or ".." level between separators
};

// `bColonIsPathSyntax` is the platform's rule (platform::ColonIsPathSyntax).
Placement CheckPlacement(std::u16string_view name, std::u16string_view folder,
                         bool bColonIsPathSyntax);

}  // namespace vorpa
