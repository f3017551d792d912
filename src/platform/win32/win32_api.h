// Inside the Win32 backend: the system header, and the one place where the
// library's UTF-16 strings meet the API's wchar_t (the same 16-bit units).
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace vorpa::platform::win32 {

// The path as the wide API takes it; nullopt when it holds a zero unit,
// which would end the string early and name another file.
inline std::optional<std::wstring> ToNativePath(std::u16string_view path) {
  if (path.find(u'\0') != std::u16string_view::npos) return std::nullopt;
  return std::wstring(reinterpret_cast<const wchar_t*>(path.data()), path.size());
}

inline std::u16string FromNative(const wchar_t* text, std::size_t length) {
  return std::u16string(reinterpret_cast<const char16_t*>(text), length);
}

inline std::u16string FromNative(const wchar_t* text) {
  return FromNative(text, std::wstring_view(text).size());
}

// The "\\?\" form of `path`'s full path, which the system takes as it is
// spelled (no device names, no trimmed dots, no length limit of 260); a path
// already in that form, or naming a device ("\\.\"), is kept. nullopt as
// for ToNativePath.
std::optional<std::wstring> ToFileSystemPath(std::u16string_view path);
// The library's spelling of such a path: the prefix goes again.
std::u16string FromFileSystemPath(const std::wstring& native);

// A name the Win32 layer would take for another (a device name, trailing
// dots or spaces): an error code of the library's own (bit 29 marks codes
// that are no system's), worded by SystemErrorText.
constexpr DWORD kErrorNameNotAllowed = 0x20000000 | 0x5650;

inline bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

}  // namespace vorpa::platform::win32
