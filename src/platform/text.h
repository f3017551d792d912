// Wide-string helpers shared by every backend: UTF-8 <-> UTF-16 and trimming.
// Part of the platform layer; no OS header is needed for these.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vorpa::platform {

// Strict conversions: an unpaired surrogate or an invalid UTF-8 sequence gives
// nullopt, since a path must never silently name a different file.
std::optional<std::string> Utf16ToUtf8(std::u16string_view text);
std::optional<std::u16string> Utf8ToUtf16(std::string_view text);

// Lossy forms for display: invalid units become U+FFFD.
std::string Utf16ToUtf8Lossy(std::u16string_view text);
std::u16string Utf8ToUtf16Lossy(std::string_view text);

// 8-bit text in the platform's ANSI code page (Windows-1252 where the
// platform has none). Every byte has a meaning; nothing fails.
std::u16string AnsiToWide(std::string_view text);

// Tab, LF, VT, FF, CR, space, and the Unicode White_Space characters above
// U+00FF. U+0085 and U+00A0 are not white space here.
bool IsWhiteSpace(char16_t c);

// The text without white space at either end.
std::u16string Trim(std::u16string_view text);

// Whether `name` ends in `ending` (ASCII letters in any case).
bool HasEndingInAnyCase(std::u16string_view name, std::u16string_view ending);

}  // namespace vorpa::platform
