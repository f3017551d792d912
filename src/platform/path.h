// Path rules of the platform: separators, file names, full paths.
// Inside the library a path is UTF-16 with the backslash as separator.
#pragma once

#include <string>
#include <string_view>

namespace vorpa::platform {

constexpr char16_t kSeparator = u'\\';

// Whether the last character is the separator. A final slash does not
// count: inside the library only the backslash separates. The empty path
// does not end with one.
bool EndsWithSeparator(std::u16string_view path);

// `path` with the separator appended unless it ends with one; the empty path
// becomes a lone separator (the root), as every folder the library is given
// is treated.
std::u16string WithSeparator(std::u16string_view path);

// Whether a colon is drive or stream syntax (Windows) or an ordinary
// character of a name (POSIX). Decides what FileNameOf cuts and what
// extraction refuses.
bool ColonIsPathSyntax();

// Whether every level of the relative path `relative` can be a name in a
// folder of this system: no zero unit, a valid spelling (POSIX: UTF-8 of
// valid UTF-16), no level longer than the system allows, and on Windows no
// level the system would silently change (trailing dots or spaces, device
// names). What the confined open refuses by spelling alone.
bool CanNameBeneath(std::u16string_view relative);
// Why CanNameBeneath refuses `relative`, as an OS error code (Windows: a
// code of the library's own for a level the system would change, worded
// "name not allowed on Windows"); 0 when it does not.
int WhyNoNameBeneath(std::u16string_view relative);
// Whether a level of `relative` is longer than the system's names, the one
// reason of CanNameBeneath's that a message names on its own.
bool HasTooLongLevel(std::u16string_view relative);

// The text after the last separator (on Windows also after a colon); the whole
// path when it holds none. The codec, the entry and the pipelines all use this.
std::u16string FileNameOf(std::u16string_view path);

// The absolute form of `path` against the current folder, with "." and ".."
// levels resolved lexically and separators as backslashes.
std::u16string FullPathOf(std::u16string_view path);

// `path` spelled for people as the system spells it (POSIX: "/" between the
// levels), for messages that name a path the library made.
std::u16string ShownPathOf(std::u16string_view path);

}  // namespace vorpa::platform
