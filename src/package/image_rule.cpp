#include "package/image_rule.h"

#include <array>

#include "package/placement.h"
#include "package/tar_entry.h"
#include "platform/filesystem.h"
#include "platform/path.h"

namespace vorpa {
namespace {

constexpr std::array<std::u16string_view, 3> kImageTypes = {u"BMP", u"JPG", u"PNG"};

char16_t ToUpperAscii(char16_t c) { return c >= u'a' && c <= u'z' ? c - (u'a' - u'A') : c; }

}  // namespace

bool IsImageName(std::u16string_view name) {
  std::u16string last(name.substr(name.size() > 3 ? name.size() - 3 : 0));
  for (char16_t& c : last) c = ToUpperAscii(c);
  for (auto type : kImageTypes) {
    if (last == type) return true;
  }
  return false;
}

// Status only, resolved beneath the target as the extraction resolves it:
// nothing is opened (a pipe cannot hold the restore up) and no link is
// followed. A path that leads out counts as not there, so the entry goes on
// to its extraction, and fails there like any other.
bool IsImageAlreadyThere(const std::u16string& name, const std::u16string& folder,
                         std::int32_t size, const std::u16string& target) {
  if (!IsImageName(name)) return false;
  if (CheckPlacement(name, folder, platform::ColonIsPathSyntax()) != Placement::kInside) {
    return false;
  }
  platform::FileStatus status;
  const auto kind =
      platform::InspectBeneath(platform::WithSeparator(target), folder + name, status);
  return kind == platform::BeneathKind::kRegularFile &&
         status.nSize == static_cast<std::uint64_t>(size);
}

bool IsImageAlreadyThere(const CTarEntry& entry, const std::u16string& target) {
  return IsImageAlreadyThere(entry.GetName(), entry.GetFolder(), entry.GetSize(), target);
}

}  // namespace vorpa
