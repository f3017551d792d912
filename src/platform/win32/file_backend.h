// What the Win32 file classes share beyond CFile's interface.
#pragma once

#include <string>

#include "platform/file.h"

namespace vorpa::platform {
struct FileStatus;
}

namespace vorpa::platform::win32 {

// The status of the open file `handle` (a HANDLE); false when it has none.
bool StatusOfHandle(void* handle, FileStatus& status);

// Creates the file `native`, which must not exist yet, for writing into
// `file`, sharing it as `share` says.
bool CreateNewFile(CFile& file, const std::wstring& native, std::u16string fullPath,
                   ShareMode share);

}  // namespace vorpa::platform::win32
