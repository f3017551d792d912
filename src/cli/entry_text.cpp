#include "cli/entry_text.h"

#include <algorithm>
#include <chrono>

#include "platform/local_time.h"
#include "platform/path.h"
#include "platform/text.h"

namespace vorpa::cli {
namespace {

std::string Padded(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

std::string RightAligned(const std::string& text, std::size_t width, char fill) {
  return text.size() >= width ? text : std::string(width - text.size(), fill) + text;
}

std::string SizeColumn(std::int32_t size) {
  return RightAligned(std::to_string(std::max<std::int32_t>(size, 0)), 10, ' ');
}

std::string TwoDigits(int value) { return RightAligned(std::to_string(value), 2, '0'); }

// "2026-12-22", `between`, "18:04:23".
std::string CalendarText(const platform::CalendarTime& time, char between) {
  return RightAligned(std::to_string(time.nYear), 4, '0') + "-" + TwoDigits(time.nMonth) + "-" +
         TwoDigits(time.nDay) + between + TwoDigits(time.nHour) + ":" + TwoDigits(time.nMinute) +
         ":" + TwoDigits(time.nSecond);
}

EntryRecord RecordOf(const CTarEntry& entry) {
  return {entry.GetName(),
          entry.GetFolder(),
          entry.GetSize(),
          {entry.GetTimeCreated(), entry.GetTimeModified(), entry.GetTimeAccessed()}};
}

}  // namespace

std::int64_t ShownSize(const CTarEntry& entry) {
  return std::max<std::int64_t>(entry.GetSize(), 0);
}

std::int64_t ShownSize(const EntryRecord& head) { return std::max<std::int64_t>(head.nSize, 0); }

std::string IsoTime(PackageTime time) {
  if (time == kUnrepresentableTime) return "-";
  using namespace std::chrono;
  const sys_seconds moment{seconds{time}};
  const auto day = floor<days>(moment);
  const year_month_day date{day};
  const hh_mm_ss clock{moment - day};
  platform::CalendarTime utc;
  utc.nYear = static_cast<int>(date.year());
  utc.nMonth = static_cast<int>(static_cast<unsigned>(date.month()));
  utc.nDay = static_cast<int>(static_cast<unsigned>(date.day()));
  utc.nHour = static_cast<int>(clock.hours().count());
  utc.nMinute = static_cast<int>(clock.minutes().count());
  utc.nSecond = static_cast<int>(clock.seconds().count());
  return CalendarText(utc, 'T') + "Z";
}

std::string LocalTime(PackageTime time) {
  if (time == kUnrepresentableTime) return "unknown";
  platform::CalendarTime local;
  if (!platform::BreakDownLocalTime(time, local)) return IsoTime(time);
  return CalendarText(local, ' ');
}

std::string DisplayPath(const std::u16string& folder, const std::u16string& name) {
  std::u16string path = folder + name;
  std::replace(path.begin(), path.end(), platform::kSeparator, u'/');
  return Visible(path);
}

std::string DisplayPath(const CTarEntry& entry) {
  return DisplayPath(entry.GetFolder(), entry.GetName());
}

std::string ListingLine(const EntryRecord& head) {
  return SizeColumn(head.nSize) + "  " + Padded(IsoTime(head.times.modified), 20) + "  " +
         DisplayPath(head.strFolder, head.strName) + "\n";
}

std::string LongListingLine(const EntryRecord& head) {
  std::string line = SizeColumn(head.nSize);
  for (PackageTime time : {head.times.modified, head.times.accessed, head.times.created}) {
    line += "  " + Padded(LocalTime(time), 19);
  }
  return line + "  " + DisplayPath(head.strFolder, head.strName) + "\n";
}

std::string ListingLine(const CTarEntry& entry) { return ListingLine(RecordOf(entry)); }

std::string LongListingLine(const CTarEntry& entry) { return LongListingLine(RecordOf(entry)); }

std::string TotalLine(int count, std::int64_t bytes) {
  return std::to_string(count) + (count == 1 ? " file, " : " files, ") + std::to_string(bytes) +
         (bytes == 1 ? " byte\n" : " bytes\n");
}

}  // namespace vorpa::cli
