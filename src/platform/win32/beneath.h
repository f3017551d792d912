// Resolving a relative path inside a folder so that it can never lead out of
// it: "." and ".." levels, colons (stream or drive syntax) and levels that
// end in a dot or a space (which Win32 would rename) are refused,
// and no level below the folder may be a symbolic link or a junction.
#pragma once

#include <string>
#include <string_view>

#include "platform/win32/win32_api.h"

namespace vorpa::platform::win32 {

// Whether a reparse point of this tag is a link (a symbolic link or a
// junction), as opposed to one a file system keeps for itself (a cloud
// placeholder, a deduplicated file), which stands for the file itself.
inline bool IsLinkTag(DWORD tag) {
  return tag == IO_REPARSE_TAG_SYMLINK || tag == IO_REPARSE_TAG_MOUNT_POINT;
}

// Whether `native` is itself a symbolic link or a junction (not followed).
bool IsLinkAt(const std::wstring& native);

// Whether no level of `relative` is refused (see above) or longer than a
// name may be. Asks no file system.
bool CanNameLevels(std::wstring_view relative);
// Why CanNameLevels refuses: kErrorNameNotAllowed, ERROR_FILENAME_EXCED_RANGE
// or ERROR_INVALID_NAME; 0 when it does not.
unsigned long WhyLevelsCannotBeNamed(std::wstring_view relative);

// Whether the Win32 layer would take the level `level` for another name:
// a device name (with any extension) or trailing dots or spaces. "." and
// ".." are levels of their own, not altered ones.
bool IsLevelTheSystemAlters(std::wstring_view level);

// The full native path of `relative` inside `folder`. False when a level is
// refused, when a level above the last is missing or not a folder, or when
// a level is a link or a junction.
bool ResolveBeneath(std::u16string_view folder, std::u16string_view relative,
                    std::wstring& resolved);
// ResolveBeneath for reading what is there: through the "\\?\" form a device
// name or trailing dots name the file that has them, so only levels that
// are no file name ("", ".", "..", a colon) are refused.
bool ResolveBeneathForReading(std::u16string_view folder, std::u16string_view relative,
                              std::wstring& resolved);

}  // namespace vorpa::platform::win32
