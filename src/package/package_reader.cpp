/*
 * Steps through a package with two counters, records read and contents bytes left in the current
 * record, so contents never need to be held. Start must succeed before NextHead has anything to
 * give; each NextHead first moves the stream past unread contents, which puts it at the next head.
 */
#include "package/package_reader.h"

#include <algorithm>

#include "package/tar_header.h"

namespace vorpa {

CPackageReader::CPackageReader(platform::CFile& file)
    : m_ar(file, CArchiveStream::Direction::kLoad) {}

CPackageReader::CPackageReader(platform::IByteSource& source) : m_ar(source) {}

bool CPackageReader::Start() {
  try {
    CTarHeader header;
    header.Serialize(m_ar);
    if (!header.HasSupportedVersion()) return false;
    const auto count = static_cast<std::int32_t>(m_ar.GetDword());
    if (count < 0) return false;
    // A count of 3 needs at least 3 * 18 = 54 more bytes. m_nCount is set only after this check,
    // so after a failed first Start HasNext stays false.
    m_ar.RequireLeft(kSmallestRecord * static_cast<std::uint64_t>(count));
    m_nCount = static_cast<std::uint32_t>(count);
    return true;
  } catch (const CArchiveException&) {
    return false;
  }
}

EntryRecord CPackageReader::NextHead() {
  if (!HasNext()) throw CArchiveException(CArchiveException::Cause::kEndOfData, "no more entries");
  m_ar.Skip(m_nContentsLeft);
  m_nContentsLeft = 0;
  EntryRecord head = LoadRecordHead(m_ar);
  ++m_nRead;
  // A negative size must not reach the unsigned cast, where -1 would become a huge length; such a
  // record keeps zero bytes left.
  if (head.nSize > 0) {
    m_ar.RequireLeft(static_cast<std::uint64_t>(head.nSize));
    m_nContentsLeft = static_cast<std::uint64_t>(head.nSize);
  }
  m_nContentsAt = m_ar.Position();
  return head;
}

std::size_t CPackageReader::ReadContents(void* buffer, std::size_t size) {
  // Capped at the current record, so a large buffer cannot run into the next head.
  const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(size, m_nContentsLeft));
  const std::size_t got = m_ar.GetBlock(buffer, wanted);
  m_nContentsLeft -= got;
  m_nContentsAt += got;
  return got;
}

void CPackageReader::SkipContents() {
  m_ar.Skip(m_nContentsLeft);
  m_nContentsAt += m_nContentsLeft;
  m_nContentsLeft = 0;
}

bool IsValidPackage(platform::CFile& file) {
  try {
    CPackageReader reader(file);
    if (!reader.Start()) return false;
    while (reader.HasNext()) reader.NextHead();
    return true;
  } catch (...) {  // damaged, a failed read, no memory for a name
    return false;
  }
}

}  // namespace vorpa
