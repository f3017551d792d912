// Path rules on Win32: a colon is drive or stream syntax, and full paths
// come from the system's own resolution.
#include "platform/path.h"

#include <vector>

#include "platform/win32/beneath.h"
#include "platform/win32/win32_api.h"

namespace vorpa::platform {

bool ColonIsPathSyntax() { return true; }

std::u16string ShownPathOf(std::u16string_view path) { return std::u16string(path); }

bool CanNameBeneath(std::u16string_view relative) {
  const auto native = win32::ToNativePath(relative);
  return native && win32::CanNameLevels(*native);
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

std::u16string FileNameOf(std::u16string_view path) {
  const size_t last = path.find_last_of(u"\\/:");
  return std::u16string(last == std::u16string_view::npos ? path : path.substr(last + 1));
}

std::u16string FullPathOf(std::u16string_view path) {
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

}  // namespace vorpa::platform
