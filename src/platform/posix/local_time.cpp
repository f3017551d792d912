#include "platform/local_time.h"

#include <time.h>

namespace vorpa::platform {

bool BreakDownLocalTime(std::int64_t seconds, CalendarTime& local) {
  const time_t moment = static_cast<time_t>(seconds);
  if (static_cast<std::int64_t>(moment) != seconds) return false;
  // localtime_r need not look at TZ again; localtime did, and so do we.
  ::tzset();
  struct tm parts {};
  if (::localtime_r(&moment, &parts) == nullptr) return false;
  local.nYear = parts.tm_year + 1900;
  local.nMonth = parts.tm_mon + 1;
  local.nDay = parts.tm_mday;
  local.nHour = parts.tm_hour;
  local.nMinute = parts.tm_min;
  local.nSecond = parts.tm_sec;
  return true;
}

}  // namespace vorpa::platform
