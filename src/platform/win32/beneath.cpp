#include "platform/win32/beneath.h"

#include <vector>

#include "platform/win32/win32_api.h"

namespace vorpa::platform::win32 {
namespace {

// Win32 drops trailing dots and spaces from a level ("..." names the folder
// itself, "a." names "a"): such a level would silently be another one.
bool IsRefusedLevel(std::wstring_view level) {
  return level.empty() || level == L"." || level == L".." || level.find(L':') != level.npos ||
         level.back() == L'.' || level.back() == L' ';
}

std::vector<std::wstring> LevelsOf(std::wstring_view relative) {
  std::vector<std::wstring> levels;
  std::size_t start = 0;
  while (start <= relative.size()) {
    std::size_t end = start;
    while (end < relative.size() && !IsSeparator(relative[end])) ++end;
    levels.emplace_back(relative.substr(start, end - start));
    start = end + 1;
  }
  return levels;
}

}  // namespace

bool ResolveBeneath(std::u16string_view folder, std::u16string_view relative,
                    std::wstring& resolved) {
  const auto nativeFolder = ToNativePath(folder);
  const auto nativeRelative = ToNativePath(relative);
  if (!nativeFolder || !nativeRelative) return false;
  std::wstring path = *nativeFolder;
  const auto levels = LevelsOf(*nativeRelative);
  for (std::size_t i = 0; i < levels.size(); ++i) {
    if (IsRefusedLevel(levels[i])) return false;
    if (!path.empty() && !IsSeparator(path.back())) path += L'\\';
    path += levels[i];
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    const bool bLast = i + 1 == levels.size();
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      if (!bLast) return false;
      continue;
    }
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return false;
    if (!bLast && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
  }
  resolved = std::move(path);
  return true;
}

}  // namespace vorpa::platform::win32
