// The POSIX system-call form of a library path: UTF-8 with '/' separators.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vorpa::platform::posix {

// nullopt when the path cannot be spelled in UTF-8 (an unpaired surrogate)
// or holds a zero unit.
std::optional<std::string> ToNativePath(std::u16string_view path);
// A name or path the OS gave us, in library form; nullopt when it is not
// valid UTF-8 or holds a backslash, which the library cannot represent.
std::optional<std::u16string> FromNativePath(std::string_view path);

// A name the library cannot spell, as a shown path holds it: its backslashes
// as a private-use stand-in, which ShownPathOf turns back into "\\", so
// that a message tells the name as it is rather than as two levels.
constexpr char16_t kShownBackslash = u'\uF05C';
std::u16string ShownNameOf(std::string_view name);

}  // namespace vorpa::platform::posix
