// The local-time breakdown: on POSIX as TZ sets the zone, looked at again on
// every call; on either system a wall clock that differs from UTC by whole
// quarter hours, at most 14 hours.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/local_time.h"

namespace vorpa::platform {
namespace {

// The seconds since 1970 that `time` names when read as UTC.
std::int64_t AsUtcSeconds(const CalendarTime& time) {
  using namespace std::chrono;
  const sys_days date{year{time.nYear} / month{static_cast<unsigned>(time.nMonth)} /
                      day{static_cast<unsigned>(time.nDay)}};
  return (date + hours{time.nHour} + minutes{time.nMinute} + seconds{time.nSecond})
      .time_since_epoch()
      .count();
}

std::string Shown(const CalendarTime& time) {
  return std::to_string(time.nYear) + "-" + std::to_string(time.nMonth) + "-" +
         std::to_string(time.nDay) + " " + std::to_string(time.nHour) + ":" +
         std::to_string(time.nMinute) + ":" + std::to_string(time.nSecond);
}

TEST(LocalTimeTest, DiffersFromUtcByTheZonesOffsetOnly) {
  // 1970, 2001-02-03 04:05:06 UTC, a summer day of 2024, the last second of
  // signed 32 bits, and one before 1970.
  for (const std::int64_t moment : {0LL, 981173106LL, 1719835200LL, 2147483647LL, -86399LL}) {
    CalendarTime local;
    ASSERT_TRUE(BreakDownLocalTime(moment, local)) << moment;
    const std::int64_t offset = AsUtcSeconds(local) - moment;
    EXPECT_EQ(offset % (15 * 60), 0) << moment << ": " << Shown(local);
    EXPECT_LE(offset < 0 ? -offset : offset, 14 * 3600) << moment << ": " << Shown(local);
  }
}

#if !defined(_WIN32)  // the zone as TZ names it
class CScopedZone {
 public:
  explicit CScopedZone(const char* zone) {
    if (const char* previous = std::getenv("TZ")) m_previous = previous;
    ::setenv("TZ", zone, 1);
  }
  ~CScopedZone() {
    if (m_previous) {
      ::setenv("TZ", m_previous->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
  }
  CScopedZone(const CScopedZone&) = delete;
  CScopedZone& operator=(const CScopedZone&) = delete;

 private:
  std::optional<std::string> m_previous;
};

struct ZoneCase {
  const char* zone;
  std::int64_t moment;
  CalendarTime local;
};

TEST(LocalTimeTest, FollowsTheZoneAsItIsSetNow) {
  const ZoneCase cases[] = {
      {"UTC0", 0, {1970, 1, 1, 0, 0, 0}},
      {"UTC0", -1, {1969, 12, 31, 23, 59, 59}},
      {"EST5", 0, {1969, 12, 31, 19, 0, 0}},
      {"<+0530>-5:30", 981173106, {2001, 2, 3, 9, 35, 6}},
      // Central European summer time, then winter time.
      {"CET-1CEST,M3.5.0,M10.5.0/3", 1719835200, {2024, 7, 1, 14, 0, 0}},
      {"CET-1CEST,M3.5.0,M10.5.0/3", 981173106, {2001, 2, 3, 5, 5, 6}},
  };
  for (const ZoneCase& c : cases) {
    CScopedZone zone(c.zone);
    CalendarTime local;
    ASSERT_TRUE(BreakDownLocalTime(c.moment, local)) << c.zone << " " << c.moment;
    EXPECT_EQ(Shown(local), Shown(c.local)) << c.zone << " " << c.moment;
  }
}
#endif

}  // namespace
}  // namespace vorpa::platform
