// What the POSIX file classes share beyond CFile's interface: the sharing
// emulation, and handing an opened descriptor to a CFile.
#pragma once

#include <functional>
#include <string>

#include "platform/file.h"

namespace vorpa::platform::posix {

// Opens through `open` (called with open(2)'s flags) under CFile's sharing
// rules and hands the descriptor to `file`, whose path becomes `path`. A
// file opened for writing is truncated only once sharing allows it.
bool OpenFileWith(CFile& file, const std::function<int(int)>& open, int flags, bool bWrites,
                  ShareMode share, std::u16string path);

// Whether a handle of ours, or another process's lock, forbids writing the
// open file `fd` while sharing it as `share` says.
bool SharingForbidsWriting(int fd, ShareMode share);

}  // namespace vorpa::platform::posix
