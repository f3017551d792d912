#include "cli/entry_text.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "platform/path.h"
#include "platform/text.h"

namespace vorpa::cli {
namespace {

bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

std::string Padded(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

std::string SizeColumn(const CTarEntry& entry) {
  char size[16];
  std::snprintf(size, sizeof size, "%10d", static_cast<int>(entry.GetSize()));
  return size;
}

}  // namespace

std::string Visible(std::u16string_view text) {
  std::u16string shown(text);
  for (char16_t& unit : shown) {
    if (IsControl(unit)) unit = u'?';
  }
  return platform::Utf16ToUtf8Lossy(shown);
}

std::string IsoTime(PackageTime time) {
  if (time == kUnrepresentableTime) return "-";
  using namespace std::chrono;
  const sys_seconds moment{seconds{time}};
  const auto day = floor<days>(moment);
  const year_month_day date{day};
  const hh_mm_ss clock{moment - day};
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                static_cast<int>(clock.seconds().count()));
  return text;
}

std::string LocalTime(PackageTime time) {
  if (time == kUnrepresentableTime) return "unknown";
  const std::time_t moment = time;
  const std::tm* local = std::localtime(&moment);  // the tool lists on one thread
  char text[32];
  if (local == nullptr || std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", local) == 0) {
    return IsoTime(time);
  }
  return text;
}

std::string DisplayPath(const CTarEntry& entry) {
  std::u16string path = entry.GetFolder() + entry.GetName();
  std::replace(path.begin(), path.end(), platform::kSeparator, u'/');
  return Visible(path);
}

std::string ListingLine(const CTarEntry& entry) {
  return SizeColumn(entry) + "  " + Padded(IsoTime(entry.GetTimeModified()), 20) + "  " +
         DisplayPath(entry) + "\n";
}

std::string LongListingLine(const CTarEntry& entry) {
  std::string line = SizeColumn(entry);
  for (PackageTime time :
       {entry.GetTimeModified(), entry.GetTimeAccessed(), entry.GetTimeCreated()}) {
    line += "  " + Padded(LocalTime(time), 19);
  }
  return line + "  " + DisplayPath(entry) + "\n";
}

std::string TotalLine(int count, std::int64_t bytes) {
  return std::to_string(count) + (count == 1 ? " file, " : " files, ") + std::to_string(bytes) +
         (bytes == 1 ? " byte\n" : " bytes\n");
}

}  // namespace vorpa::cli
