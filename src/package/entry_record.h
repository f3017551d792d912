// One entry record of the package format, all but its contents: name, size,
// relative folder and three times, in package order. The collection's entries
// and the tool's streaming writer and reader encode and decode them here, so
// the format has one implementation. Package layer.
#pragma once

#include <cstdint>
#include <string>

#include "package/package_time.h"

namespace vorpa {

class CArchiveStream;

struct EntryRecord {
  std::u16string strName;
  std::u16string strFolder;
  std::int32_t nSize = 0;
  PackageTimes times{};
};

// The smallest record: two empty 8-bit strings, the size and three times.
constexpr std::uint64_t kSmallestRecord = 1 + 4 + 1 + 3 * 4;

// Puts everything of the record but its contents, which follow it.
void StoreRecordHead(CArchiveStream& ar, std::u16string_view name, std::int32_t size,
                     std::u16string_view folder, const PackageTimes& times);
void StoreRecordHead(CArchiveStream& ar, const EntryRecord& record);

// Gets everything but the contents; raises what the stream raises. A size of
// zero or less holds no contents.
EntryRecord LoadRecordHead(CArchiveStream& ar);

}  // namespace vorpa
