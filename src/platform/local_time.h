// A moment as the calendar and the clock on the wall of this system's time
// zone show it.
#pragma once

#include <cstdint>

namespace vorpa::platform {

struct CalendarTime {
  int nYear = 1970;
  int nMonth = 1;  // 1 to 12
  int nDay = 1;    // 1 to 31
  int nHour = 0;
  int nMinute = 0;
  int nSecond = 0;  // 60 only for a leap second
};

// `seconds` since 1970-01-01 UTC in local time (the zone as it is set when
// called); false where the system cannot break it down.
bool BreakDownLocalTime(std::int64_t seconds, CalendarTime& local);

}  // namespace vorpa::platform
