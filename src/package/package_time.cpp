/*
 * Narrows 64-bit seconds into the package's 32-bit field, for the clock's reading and for a file's
 * three times alike.
 */
#include "package/package_time.h"

#include <limits>

#include "platform/clock.h"

namespace vorpa {

PackageTime ToPackageTime(std::int64_t seconds) {
  if (seconds < 0 || seconds > std::numeric_limits<PackageTime>::max()) {
    return kUnrepresentableTime;
  }
  return static_cast<PackageTime>(seconds);
}

PackageTime CurrentPackageTime() { return ToPackageTime(platform::SecondsSince1970Now()); }

PackageTimes TimesOf(const platform::FileStatus& status) {
  const std::int64_t modified = status.nLastWriteTime;
  // The zero test runs before narrowing: created 0 with modified 5000 stores 5000 for both.
  const std::int64_t created = status.nCreationTime != 0 ? status.nCreationTime : modified;
  const std::int64_t accessed = status.nLastAccessTime != 0 ? status.nLastAccessTime : modified;
  return {ToPackageTime(created), ToPackageTime(modified), ToPackageTime(accessed)};
}

}  // namespace vorpa
