// The files one restore has written, as the target's file system tells
// names apart. Where it ignores case, "A.txt" and "a.txt" (or "Sub\x" and
// "sub\x") are one file: the later entry would silently replace the earlier
// one's bytes, so it fails instead and the first stays. The export's
// extraction and the tool's restore both ask here. Package layer.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>

namespace vorpa {

class CPlacedPaths {
 public:
  // `bIgnoresCase`: platform::FolderIgnoresCase of the target. Where names
  // differ by case alone, every entry is its own file (a repeated path is
  // replaced, as any existing file is).
  explicit CPlacedPaths(bool bIgnoresCase) : m_bIgnoresCase(bIgnoresCase) {}

  // Takes the file of the entry `name` in relative folder `folder` for this
  // restore. False when an earlier entry took the same file.
  bool Claim(std::u16string_view folder, std::u16string_view name);

 private:
  bool m_bIgnoresCase;
  std::unordered_set<std::u16string> m_taken;
};

}  // namespace vorpa
