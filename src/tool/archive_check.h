// verify's pipeline: the archive read whole (stream and package); with a
// folder every entry also compared with the file a restore would write.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "package/tar_archive.h"
#include "tool/archive_reader.h"
#include "tool/entry_comparison.h"

namespace vorpa::tool {

struct EntryDifference {
  int nEntry;  // index into the archive
  Agreement agreement;
};

struct ArchiveCheck {
  ArchiveRead read = ArchiveRead::kRead;
  std::vector<EntryDifference> differences;
  std::int64_t nBytes = 0;  // the entries' sizes, negative ones left out
};

// Fills `archive` from the file at `path` and compares each entry. Without
// a folder an entry differs only when a restore would refuse its path.
ArchiveCheck CheckArchive(const std::u16string& path, const std::optional<std::u16string>& folder,
                          unsigned threads, CTarArchive& archive);

}  // namespace vorpa::tool
