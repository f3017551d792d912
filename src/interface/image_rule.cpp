/*
 * Tells whether an archive entry is an image whose target file already exists with the same size.
 */
#include "interface/image_rule.h"

#include <array>

#include "package/placement.h"
#include "package/tar_entry.h"
#include "platform/file.h"
#include "platform/path.h"

namespace vorpa {
namespace {

constexpr std::array<std::u16string_view, 3> kImageTypes = {u"BMP", u"JPG", u"PNG"};

char16_t ToUpperAscii(char16_t c) { return c >= u'a' && c <= u'z' ? c - (u'a' - u'A') : c; }

}  // namespace

bool IsImageName(std::u16string_view name) {
  // No dot is required, and a shorter name is taken whole: "a.png" and "png" both match.
  std::u16string last(name.substr(name.size() > 3 ? name.size() - 3 : 0));
  for (char16_t& c : last) c = ToUpperAscii(c);
  for (auto type : kImageTypes) {
    if (last == type) return true;
  }
  return false;
}

bool IsImageAlreadyThere(const CTarEntry& entry, const std::u16string& target) {
  if (!IsImageName(entry.GetName())) return false;
  // The path is built from the entry's own folder and name, so their placement is checked before
  // anything is opened.
  if (CheckPlacement(entry.GetName(), entry.GetFolder(), platform::ColonIsPathSyntax()) !=
      Placement::kInside) {
    return false;
  }
  const std::u16string path = platform::WithSeparator(target) + entry.GetFolder() + entry.GetName();
  platform::CFile existing;
  if (!existing.OpenForReading(path, platform::ShareMode::kReadWrite)) return false;
  // Only the lengths are compared, not the contents.
  const bool bSameSize = existing.GetLength() == static_cast<std::uint64_t>(entry.GetSize());
  existing.Close();
  return bSameSize;
}

}  // namespace vorpa
