// A package read entry by entry from a file, holding no contents: each
// record head, then its contents skipped or read in pieces. It accepts
// exactly what CTarArchive::LoadFromFile accepts. Package layer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "package/archive_stream.h"
#include "package/entry_record.h"
#include "platform/file.h"

namespace vorpa {

class CPackageReader {
 public:
  // `file` is open for reading at its start and outlives the reader.
  explicit CPackageReader(platform::CFile& file);
  // Read once, in order, from `source` (a decoder's output, a pipe), which
  // outlives the reader. The same records are accepted; a count or a length
  // is believed only as far as the bytes that follow bear it out.
  explicit CPackageReader(platform::IByteSource& source);

  // The header, its version and the count. False when they are no valid
  // package's; raises what the file raises.
  bool Start();
  std::uint32_t GetCount() const { return m_nCount; }
  bool HasNext() const { return m_nRead < m_nCount; }

  // The next record's head, after the rest of the previous one's contents
  // are passed over; raises CArchiveException for a damaged package, as the
  // loader fails. Its contents are certain to be in the file.
  EntryRecord NextHead();
  // Where the current record's contents begin in the file, and what is left.
  std::uint64_t ContentsOffset() const { return m_nContentsAt; }
  std::uint64_t ContentsLeft() const { return m_nContentsLeft; }
  // Up to `size` bytes of the current record's contents.
  std::size_t ReadContents(void* buffer, std::size_t size);
  // Passes over what is left of the current record's contents: after the
  // last head, the package's end. Raises CArchiveException when it ends first.
  void SkipContents();
  // After the package's end: up to `size` of the bytes that follow it (an
  // archive of the tool's holds more there); 0 at their end.
  std::size_t ReadPastEnd(void* buffer, std::size_t size) { return m_ar.GetBlock(buffer, size); }

 private:
  CArchiveStream m_ar;
  std::uint32_t m_nCount = 0;
  std::uint32_t m_nRead = 0;
  std::uint64_t m_nContentsAt = 0;
  std::uint64_t m_nContentsLeft = 0;
};

// One pass over the whole package without holding any contents: true when
// the collection's load would accept it. Raises nothing.
bool IsValidPackage(platform::CFile& file);

}  // namespace vorpa
