// How the tool writes an entry for people: its path with "/" between the
// levels, its time in ISO 8601 UTC, the listing's lines.
#pragma once

#include <cstdint>
#include <string>

#include "cli/shown_text.h"
#include "package/entry_record.h"
#include "package/tar_entry.h"
#include "tool/tree_supplement.h"

namespace vorpa::cli {

// "2026-12-22T18:04:23Z"; "-" for the time a package stores as unknown (-1).
std::string IsoTime(PackageTime time);

// Relative folder and name as UTF-8 with "/" between the levels, Visible.
std::string DisplayPath(const CTarEntry& entry);
std::string DisplayPath(const std::u16string& folder, const std::u16string& name);

// "2026-12-22 19:04:23" in the local time zone; "unknown" for -1.
std::string LocalTime(PackageTime time);

// The size a listing shows: a foreign package's negative size as 0, as
// nothing of it is written.
std::int64_t ShownSize(const CTarEntry& entry);
std::int64_t ShownSize(const EntryRecord& head);

// "SIZE  TIME  PATH", the size right-aligned in 10 columns, the time in 20.
std::string ListingLine(const CTarEntry& entry);
std::string ListingLine(const EntryRecord& head);
// list -l: "SIZE  MODIFIED  ACCESSED  CREATED  PATH", the times local, each
// in 19 columns.
std::string LongListingLine(const CTarEntry& entry);
std::string LongListingLine(const EntryRecord& head);
// Where the archive keeps an account of the tree: "MODE  OWNER/GROUP  "
// before such a line ("-rw-r-----  root/shadow  "), as tar -tv shows them;
// and a line of its own for a symbolic link ("... link -> target") or a
// folder, which the package does not hold.
std::string NodeColumns(const tool::NodeRecord& record);
std::string NodeListingLine(const tool::NodeRecord& record);
// "N files, B bytes" (B the sum of the shown sizes).
std::string TotalLine(int count, std::int64_t bytes);

}  // namespace vorpa::cli
