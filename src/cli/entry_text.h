// How the tool writes an entry for people: its path with "/" between the
// levels, its time in ISO 8601 UTC, the listing's lines.
#pragma once

#include <cstdint>
#include <string>

#include "package/entry_record.h"
#include "package/tar_entry.h"

namespace vorpa::cli {

// "2026-12-22T18:04:23Z"; "-" for the time a package stores as unknown (-1).
std::string IsoTime(PackageTime time);

// `text` as UTF-8 with every control character shown as "?", so that a name
// (from a foreign package, or a local file) can neither steer the terminal
// nor break a line. Everything the tool prints of a name goes through here.
std::string Visible(std::u16string_view text);

// Relative folder and name as UTF-8 with "/" between the levels, Visible.
std::string DisplayPath(const CTarEntry& entry);
std::string DisplayPath(const std::u16string& folder, const std::u16string& name);

// "2026-12-22 19:04:23" in the local time zone; "unknown" for -1.
std::string LocalTime(PackageTime time);

// "SIZE  TIME  PATH", the size right-aligned in 10 columns, the time in 20.
std::string ListingLine(const CTarEntry& entry);
std::string ListingLine(const EntryRecord& head);
// list -l: "SIZE  MODIFIED  ACCESSED  CREATED  PATH", the times local, each
// in 19 columns.
std::string LongListingLine(const CTarEntry& entry);
std::string LongListingLine(const EntryRecord& head);
// "N files, B bytes" (B the sum of the positive sizes).
std::string TotalLine(int count, std::int64_t bytes);

}  // namespace vorpa::cli
