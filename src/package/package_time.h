// Time stamps as a package stores them: signed 32-bit seconds since
// 1970-01-01 UTC, -1 for a time that range cannot hold. Package layer.
#pragma once

#include <cstdint>

#include "platform/filesystem.h"

namespace vorpa {

using PackageTime = std::int32_t;

constexpr PackageTime kUnrepresentableTime = -1;

// Seconds since 1970; -1 before 1970 or past January 2038.
PackageTime ToPackageTime(std::int64_t seconds);
PackageTime CurrentPackageTime();

struct PackageTimes {
  PackageTime created;
  PackageTime modified;
  PackageTime accessed;
};

// A creation or last-access time reported as zero takes the last-write time.
PackageTimes TimesOf(const platform::FileStatus& status);

}  // namespace vorpa
