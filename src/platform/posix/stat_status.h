// Turning stat(2)'s answer into the platform's FileStatus, for a path and
// for an open descriptor alike.
#pragma once

#include <sys/stat.h>

#include "platform/filesystem.h"

namespace vorpa::platform::posix {

// `name` relative to `folder` as fstatat and statx take them (AT_EMPTY_PATH
// with "" for the descriptor itself); the creation time comes from statx
// where the file system reports it.
FileStatus StatusOf(const struct stat& info, int folder, const char* name, int flags);

}  // namespace vorpa::platform::posix
