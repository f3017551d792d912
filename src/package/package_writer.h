// A package written entry by entry into a byte sink, holding no contents:
// the header and the count first, then each record head and its contents in
// pieces. The bytes are those CTarArchive::SaveToFile writes for the same
// entries. Package layer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "package/archive_stream.h"
#include "package/entry_record.h"

namespace vorpa {

class CPackageWriter {
 public:
  // Puts the header and the count of entries that will follow.
  CPackageWriter(platform::IByteSink& sink, std::uint32_t count);

  // The next entry's head; its contents follow through PutContents, exactly
  // head.nSize bytes of them. Raises on a broken sequence (an entry too many,
  // or the previous one's contents incomplete).
  void BeginEntry(const EntryRecord& head);
  void PutContents(const void* data, std::size_t size);
  // Every entry written whole: the buffered bytes go to the sink.
  void Finish();

 private:
  CArchiveStream m_ar;
  std::uint32_t m_nEntriesLeft;
  std::uint64_t m_nContentsLeft = 0;
};

}  // namespace vorpa
