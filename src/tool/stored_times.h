// The times a package stores for an entry, as the platform sets them on a
// restored file: a time stored as unknown (-1) is left as it is. The
// creation time is not among them; POSIX cannot set one.
#pragma once

#include "package/package_time.h"
#include "platform/file_stamp.h"

namespace vorpa::tool {

platform::FileTimes StoredTimesOf(const PackageTimes& times);

}  // namespace vorpa::tool
