#include "platform/win32/beneath.h"

#include <array>
#include <cwctype>
#include <vector>

#include "platform/win32/win32_api.h"

namespace vorpa::platform::win32 {
namespace {

// "NUL", "con.txt", "COM1 .log" and the like name devices in every folder:
// writing an entry there would send it to the device and report success.
bool IsDeviceName(std::wstring_view level) {
  static constexpr std::array<std::wstring_view, 4> kDevices = {L"CON", L"PRN", L"AUX", L"NUL"};
  std::wstring stem(level.substr(0, level.find(L'.')));
  while (!stem.empty() && stem.back() == L' ') stem.pop_back();
  for (wchar_t& c : stem) c = static_cast<wchar_t>(std::towupper(c));
  for (auto device : kDevices) {
    if (stem == device) return true;
  }
  const bool bNumbered = stem.size() == 4 && (stem.starts_with(L"COM") || stem.starts_with(L"LPT"));
  return bNumbered && stem[3] >= L'1' && stem[3] <= L'9';
}

// No name of a file even in the "\\?\" form: no level, the folder itself or
// its parent, or stream or drive syntax.
bool IsNoFileName(std::wstring_view level) {
  return level.empty() || level == L"." || level == L".." || level.find(L':') != level.npos;
}

// Win32 drops trailing dots and spaces from a level ("..." names the folder
// itself, "a." names "a"): such a level would silently be another one.
bool IsRefusedLevel(std::wstring_view level) {
  return IsNoFileName(level) || IsLevelTheSystemAlters(level);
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

bool ResolveLevels(std::u16string_view folder, std::u16string_view relative,
                   bool (*refuses)(std::wstring_view), std::wstring& resolved) {
  const auto nativeFolder = ToFileSystemPath(folder);
  const auto nativeRelative = ToNativePath(relative);
  if (!nativeFolder || !nativeRelative) return false;
  std::wstring path = *nativeFolder;
  const auto levels = LevelsOf(*nativeRelative);
  for (std::size_t i = 0; i < levels.size(); ++i) {
    if (refuses(levels[i])) return false;
    if (!path.empty() && !IsSeparator(path.back())) path += L'\\';
    path += levels[i];
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    const bool bLast = i + 1 == levels.size();
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      if (!bLast) return false;
      continue;
    }
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) && IsLinkAt(path)) return false;
    if (!bLast && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
  }
  resolved = std::move(path);
  return true;
}

}  // namespace

bool IsLinkAt(const std::wstring& native) {
  WIN32_FIND_DATAW data{};
  const HANDLE search = ::FindFirstFileW(native.c_str(), &data);
  if (search == INVALID_HANDLE_VALUE) return false;
  ::FindClose(search);
  return (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && IsLinkTag(data.dwReserved0);
}

bool IsLevelTheSystemAlters(std::wstring_view level) {
  if (level.empty() || level == L"." || level == L"..") return false;
  return level.back() == L'.' || level.back() == L' ' || IsDeviceName(level);
}

unsigned long WhyLevelsCannotBeNamed(std::wstring_view relative) {
  constexpr std::size_t kNameMax = 255;  // UTF-16 units of one level
  for (const auto& level : LevelsOf(relative)) {
    if (IsLevelTheSystemAlters(level)) return kErrorNameNotAllowed;
    if (IsRefusedLevel(level)) return ERROR_INVALID_NAME;
    if (level.size() > kNameMax) return ERROR_FILENAME_EXCED_RANGE;
  }
  return 0;
}

bool CanNameLevels(std::wstring_view relative) { return WhyLevelsCannotBeNamed(relative) == 0; }

bool ResolveBeneath(std::u16string_view folder, std::u16string_view relative,
                    std::wstring& resolved) {
  return ResolveLevels(folder, relative, IsRefusedLevel, resolved);
}

bool ResolveBeneathForReading(std::u16string_view folder, std::u16string_view relative,
                              std::wstring& resolved) {
  return ResolveLevels(folder, relative, IsNoFileName, resolved);
}

}  // namespace vorpa::platform::win32
