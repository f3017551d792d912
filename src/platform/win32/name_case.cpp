#include "platform/name_case.h"

#include "platform/win32/win32_api.h"

namespace vorpa::platform {

// NTFS and FAT compare names ignoring case unless a folder is marked
// otherwise, which only the Linux subsystem does.
bool FolderIgnoresCase(const std::u16string&) { return true; }

// The invariant upper-case mapping is unit for unit, as the file system's
// own table is.
std::u16string UpperCaseName(std::u16string_view name) {
  if (name.empty()) return {};
  std::u16string upper(name);
  const int length = static_cast<int>(name.size());
  auto* units = reinterpret_cast<wchar_t*>(upper.data());
  const int mapped = ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE,
                                     reinterpret_cast<const wchar_t*>(name.data()), length, units,
                                     length, nullptr, nullptr, 0);
  if (mapped != length) return std::u16string(name);
  return upper;
}

}  // namespace vorpa::platform
