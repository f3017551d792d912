/*
 * Builds the text of listings as strings and writes nothing itself. The CTarEntry overloads of the
 * listing lines go through RecordOf to those for EntryRecord, so both kinds of input give the same
 * line. Known times become calendar fields in IsoTime or LocalTime and then text in CalendarText;
 * a node's wider times are first narrowed by ToPackageTime. Fixed column widths, shared by file
 * and node lines, keep a long listing aligned.
 */
#include "cli/entry_text.h"

#include <algorithm>
#include <chrono>

#include "platform/local_time.h"
#include "platform/path.h"
#include "platform/text.h"

namespace vorpa::cli {
namespace {

// Text wider than the column is returned whole, never cut, and pushes the rest of the line right.
// The comparison also keeps the unsigned subtraction from wrapping.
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

// A time the package's 32 bits can show; unknown beyond them.
PackageTime ToPackageTime(std::int64_t seconds) {
  // -1 fits in 32 bits, as the second before 1970, but a package uses it for an unknown time.
  // 2147483648 is one too large and becomes unknown too.
  const bool bFits = seconds >= INT32_MIN && seconds <= INT32_MAX && seconds != -1;
  return bFits ? static_cast<PackageTime>(seconds) : kUnrepresentableTime;
}

EntryRecord RecordOf(const CTarEntry& entry) {
  // Filled by position: the times go in as created, modified, accessed, which is not the order the
  // long listing prints.
  return {entry.GetName(),
          entry.GetFolder(),
          entry.GetSize(),
          {entry.GetTimeCreated(), entry.GetTimeModified(), entry.GetTimeAccessed()}};
}

}  // namespace

// Widened to 64 bits, so a caller can add up sizes past what 32 bits hold.
std::int64_t ShownSize(const CTarEntry& entry) {
  return std::max<std::int64_t>(entry.GetSize(), 0);
}

std::int64_t ShownSize(const EntryRecord& head) { return std::max<std::int64_t>(head.nSize, 0); }

std::string IsoTime(PackageTime time) {
  if (time == kUnrepresentableTime) return "-";
  using namespace std::chrono;
  const sys_seconds moment{seconds{time}};
  // Rounds down, not toward zero, so the time of day stays positive before 1970: -3600 gives
  // 1969-12-31 and 23:00:00, not an hour below zero on 1970-01-01.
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
  // Without a local time the UTC form is shown, its "Z" telling the two apart. It has 20
  // characters, one more than the long listing's column, so the rest of that line moves by one.
  if (!platform::BreakDownLocalTime(time, local)) return IsoTime(time);
  return CalendarText(local, ' ');
}

std::string DisplayPath(const std::u16string& folder, const std::u16string& name) {
  std::u16string path = folder + name;
  // Where the platform's separator is already "/", this changes nothing.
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

std::string NodeColumns(const tool::NodeRecord& record) {
  static constexpr char kTypes[] = {'-', 'h', 'l', 'd'};
  // The type's numeric value is the index, so the letters must stand in the order of the NodeType
  // enumerators, and a value above 3 would read past them.
  std::string mode(1, kTypes[static_cast<int>(record.type)]);
  static constexpr char kRights[] = "rwxrwxrwx";
  for (int bit = 0; bit < 9; ++bit) {
    // Goes from bit 8, the owner's read right, down to bit 0: 0640 is 110 100 000 in binary and
    // gives "rw-r-----".
    mode += (record.nMode >> (8 - bit)) & 1 ? kRights[bit] : '-';
  }
  // setuid, setgid and sticky as ls shows them: s/S, s/S, t/T.
  const auto Special = [&mode](std::size_t at, bool bSet, char upper) {
    // Position 0 holds the type, so 3, 6 and 9 are the execute places. The capital says that the
    // execute right is missing: 04755 gives "rwsr-xr-x", 04644 gives "rwSr--r--".
    if (bSet) mode[at] = mode[at] == '-' ? upper : static_cast<char>(upper + ('a' - 'A'));
  };
  Special(3, record.nMode & 04000, 'S');
  Special(6, record.nMode & 02000, 'S');
  Special(9, record.nMode & 01000, 'T');
  // An account without a name shows its number instead, as the group does below.
  const std::string owner =
      record.strOwnerName.empty() ? std::to_string(record.nOwner) : record.strOwnerName;
  const std::string group =
      record.strGroupName.empty() ? std::to_string(record.nGroup) : record.strGroupName;
  return mode + "  " + Visible(platform::Utf8ToUtf16Lossy(owner + "/" + group)) + "  ";
}

std::string NodeListingLine(const tool::NodeRecord& record) {
  const std::u16string path = platform::Utf8ToUtf16Lossy(record.strPath);
  std::string line = NodeColumns(record) + SizeColumn(0);
  // Size 0 and an unknown creation time fill their columns, so the path starts where
  // LongListingLine puts it after the same NodeColumns.
  for (PackageTime time : {ToPackageTime(record.modified.nSeconds),
                           ToPackageTime(record.accessed.nSeconds), kUnrepresentableTime}) {
    line += "  " + Padded(LocalTime(time), 19);
  }
  line += "  " + Visible(path);
  if (record.type == tool::NodeType::kFolder) line += "/";
  if (record.type == tool::NodeType::kSymbolicLink) {
    line += " -> " + Visible(platform::Utf8ToUtf16Lossy(record.strLink));
  }
  return line + "\n";
}

std::string ListingLine(const CTarEntry& entry) { return ListingLine(RecordOf(entry)); }

std::string LongListingLine(const CTarEntry& entry) { return LongListingLine(RecordOf(entry)); }

// Only exactly 1 takes the singular: "1 file, 0 bytes".
std::string TotalLine(int count, std::int64_t bytes) {
  return std::to_string(count) + (count == 1 ? " file, " : " files, ") + std::to_string(bytes) +
         (bytes == 1 ? " byte\n" : " bytes\n");
}

}  // namespace vorpa::cli
