// Path rules on Win32: a colon is drive or stream syntax, and full paths
// come from the system's own resolution. Files are reached by the "\\?\"
// form of their full path, so that a name the Win32 layer would take for a
// device or trim ("nul.txt", "a.") still names the file that has it.
#include "platform/path.h"

#include <vector>

#include "platform/win32/beneath.h"
#include "platform/win32/win32_api.h"

namespace vorpa::platform {
namespace {

constexpr std::u16string_view kLongPrefix = u"\\\\?\\";
constexpr std::u16string_view kLongUncPrefix = u"\\\\?\\UNC\\";
constexpr std::u16string_view kDevicePrefix = u"\\\\.\\";

bool IsDriveAbsolute(std::u16string_view path) {
  return path.size() >= 3 && path[1] == u':' && (path[2] == u'\\' || path[2] == u'/') &&
         ((path[0] >= u'A' && path[0] <= u'Z') || (path[0] >= u'a' && path[0] <= u'z'));
}

// The library's spelling of a "\\?\" path: the prefix goes.
std::u16string WithoutLongPrefix(std::u16string_view path) {
  if (path.starts_with(kLongUncPrefix)) {
    return u"\\\\" + std::u16string(path.substr(kLongUncPrefix.size()));
  }
  if (path.starts_with(kLongPrefix) && IsDriveAbsolute(path.substr(kLongPrefix.size()))) {
    return std::u16string(path.substr(kLongPrefix.size()));
  }
  return std::u16string(path);
}

std::u16string SystemFullPathOf(std::u16string_view path) {
  std::wstring native(reinterpret_cast<const wchar_t*>(path.data()), path.size());
  if (native.empty()) native = L".";
  std::vector<wchar_t> buffer(MAX_PATH + 1);
  for (;;) {
    const DWORD length = ::GetFullPathNameW(native.c_str(), static_cast<DWORD>(buffer.size()),
                                            buffer.data(), nullptr);
    if (length == 0) return std::u16string(path);
    if (length < buffer.size()) {
      std::u16string full = win32::FromNative(buffer.data(), length);
      for (char16_t& c : full) {
        if (c == u'/') c = kSeparator;
      }
      return full;
    }
    buffer.resize(length + 1);
  }
}

}  // namespace

bool ColonIsPathSyntax() { return true; }

std::u16string ShownPathOf(std::u16string_view path) { return std::u16string(path); }

int WhyNoNameBeneath(std::u16string_view relative) {
  const auto native = win32::ToNativePath(relative);
  if (!native) return ERROR_INVALID_NAME;
  return static_cast<int>(win32::WhyLevelsCannotBeNamed(*native));
}

bool HasTooLongLevel(std::u16string_view relative) {
  constexpr std::size_t kNameMax = 255;  // UTF-16 units of one level
  std::size_t level = 0;
  for (char16_t unit : relative) {
    level = unit == u'\\' || unit == u'/' ? 0 : level + 1;
    if (level > kNameMax) return true;
  }
  return false;
}

bool CanNameBeneath(std::u16string_view relative) { return WhyNoNameBeneath(relative) == 0; }

std::u16string FileNameOf(std::u16string_view path) {
  const size_t last = path.find_last_of(u"\\/:");
  return std::u16string(last == std::u16string_view::npos ? path : path.substr(last + 1));
}

std::u16string FullPathOf(std::u16string_view path) {
  if (path.starts_with(kLongPrefix) || path.starts_with(kDevicePrefix)) {
    return WithoutLongPrefix(path);
  }
  // The system's resolution turns a last level "nul.txt" into "\\.\nul" and
  // drops the trailing dots of "a.": such a level is kept as it is spelled,
  // behind its resolved folder.
  const std::size_t separator = path.find_last_of(u"\\/");
  const std::size_t start = separator == std::u16string_view::npos ? 0 : separator + 1;
  const std::u16string_view last = path.substr(start);
  const auto nativeLast = win32::ToNativePath(last);
  const bool bDriveRelative = start == 0 && path.size() >= 2 && path[1] == u':';
  if (nativeLast && !bDriveRelative && win32::IsLevelTheSystemAlters(*nativeLast)) {
    return WithSeparator(SystemFullPathOf(path.substr(0, start))) + std::u16string(last);
  }
  return SystemFullPathOf(path);
}

namespace win32 {

std::optional<std::wstring> ToFileSystemPath(std::u16string_view path) {
  if (path.empty() || path.find(u'\0') != std::u16string_view::npos) return ToNativePath(path);
  if (path.starts_with(kLongPrefix) || path.starts_with(kDevicePrefix)) return ToNativePath(path);
  const std::u16string full = FullPathOf(path);
  if (IsDriveAbsolute(full)) return ToNativePath(std::u16string(kLongPrefix) + full);
  if (full.starts_with(u"\\\\")) {
    return ToNativePath(std::u16string(kLongUncPrefix) + full.substr(2));
  }
  return ToNativePath(full);
}

std::u16string FromFileSystemPath(const std::wstring& native) {
  return WithoutLongPrefix(FromNative(native.c_str(), native.size()));
}

}  // namespace win32

}  // namespace vorpa::platform
