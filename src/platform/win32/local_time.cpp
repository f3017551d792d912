#include "platform/local_time.h"

#include <limits>

#include "platform/win32/win32_api.h"

namespace vorpa::platform {

namespace {

// FILETIME counts 100-nanosecond ticks from 1601-01-01 UTC.
constexpr std::int64_t kSecondsFrom1601To1970 = 11644473600;
constexpr std::int64_t kTicksPerSecond = 10000000;
// The last second whose ticks a signed 64-bit count still holds, which is
// where FileTimeToSystemTime stops.
constexpr std::int64_t kLastSecond =
    std::numeric_limits<std::int64_t>::max() / kTicksPerSecond - kSecondsFrom1601To1970;

}  // namespace

bool BreakDownLocalTime(std::int64_t seconds, CalendarTime& local) {
  if (seconds < -kSecondsFrom1601To1970 || seconds > kLastSecond) return false;
  const auto ticks = static_cast<std::uint64_t>(seconds + kSecondsFrom1601To1970) * kTicksPerSecond;
  FILETIME utc{};
  utc.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFFu);
  utc.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  SYSTEMTIME utcParts{};
  SYSTEMTIME localParts{};
  if (::FileTimeToSystemTime(&utc, &utcParts) == 0 ||
      ::SystemTimeToTzSpecificLocalTime(nullptr, &utcParts, &localParts) == 0) {
    return false;
  }
  local.nYear = localParts.wYear;
  local.nMonth = localParts.wMonth;
  local.nDay = localParts.wDay;
  local.nHour = localParts.wHour;
  local.nMinute = localParts.wMinute;
  local.nSecond = localParts.wSecond;
  return true;
}

}  // namespace vorpa::platform
