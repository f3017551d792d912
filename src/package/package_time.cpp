#include "package/package_time.h"

#include <chrono>
#include <limits>

namespace vorpa {

PackageTime ToPackageTime(std::int64_t seconds) {
  if (seconds < 0 || seconds > std::numeric_limits<PackageTime>::max()) {
    return kUnrepresentableTime;
  }
  return static_cast<PackageTime>(seconds);
}

PackageTime CurrentPackageTime() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return ToPackageTime(std::chrono::duration_cast<std::chrono::seconds>(now).count());
}

PackageTimes TimesOf(const platform::FileStatus& status) {
  const std::int64_t modified = status.nLastWriteTime;
  const std::int64_t created = status.nCreationTime != 0 ? status.nCreationTime : modified;
  const std::int64_t accessed = status.nLastAccessTime != 0 ? status.nLastAccessTime : modified;
  return {ToPackageTime(created), ToPackageTime(modified), ToPackageTime(accessed)};
}

}  // namespace vorpa
