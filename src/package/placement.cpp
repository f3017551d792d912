/*
 * Judges a name and folder by their text alone. The tests run in a fixed order, name before
 * folder, and the first that fails gives the result, so an entry with several faults reports one.
 */
#include "package/placement.h"

namespace vorpa {
namespace {

constexpr std::u16string_view kSeparators = u"\\/";

bool IsDotLevel(std::u16string_view level) { return level == u"." || level == u".."; }

bool HasDotLevel(std::u16string_view folder) {
  std::size_t start = 0;
  // The bound includes size() so that the level after the last separator is tested too: "a\.."
  // yields "a", then "..". A trailing separator yields an empty level, which passes.
  while (start <= folder.size()) {
    std::size_t end = folder.find_first_of(kSeparators, start);
    if (end == std::u16string_view::npos) end = folder.size();
    if (IsDotLevel(folder.substr(start, end - start))) return true;
    start = end + 1;
  }
  return false;
}

bool Holds(std::u16string_view text, std::u16string_view any) {
  return text.find_first_of(any) != std::u16string_view::npos;
}

}  // namespace

Placement CheckPlacement(std::u16string_view name, std::u16string_view folder,
                         bool bColonIsPathSyntax) {
  if (name.empty()) return Placement::kEmptyName;
  if (IsDotLevel(name)) return Placement::kDotName;
  if (Holds(name, kSeparators)) return Placement::kSeparatorInName;
  if (bColonIsPathSyntax && Holds(name, u":")) return Placement::kColonInName;
  if (!folder.empty() && Holds(folder.substr(0, 1), kSeparators)) return Placement::kRootedFolder;
  if (bColonIsPathSyntax && Holds(folder, u":")) return Placement::kColonInFolder;
  if (HasDotLevel(folder)) return Placement::kDotLevelInFolder;
  return Placement::kInside;
}

}  // namespace vorpa
