#include "package/placed_paths.h"

#include "platform/name_case.h"

namespace vorpa {
namespace {

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

// The path as the file system resolves it: either separator, a run of them
// as one, and a separator between folder and name whether the folder ends
// with one or not.
std::u16string ResolvedPath(std::u16string_view folder, std::u16string_view name) {
  std::u16string path;
  for (char16_t c : folder) {
    if (!IsSeparator(c)) {
      path += c;
    } else if (!path.empty() && path.back() != u'\\') {
      path += u'\\';
    }
  }
  if (!path.empty() && path.back() != u'\\') path += u'\\';
  return path += name;
}

}  // namespace

bool CPlacedPaths::Claim(std::u16string_view folder, std::u16string_view name) {
  if (!m_bIgnoresCase) return true;
  return m_taken.insert(platform::UpperCaseName(ResolvedPath(folder, name))).second;
}

}  // namespace vorpa
