/*
 * Streams a package whose entry count is fixed at construction. Two countdowns, of entries and of
 * the current entry's bytes, make callers alternate BeginEntry with enough PutContents before
 * Finish.
 */
#include "package/package_writer.h"

#include "package/tar_header.h"

namespace vorpa {
namespace {

[[noreturn]] void RaiseSequence(const char* what) {
  throw CArchiveException(CArchiveException::Cause::kBadFormat, what);
}

}  // namespace

CPackageWriter::CPackageWriter(platform::IByteSink& sink, std::uint32_t count)
    : m_ar(sink), m_nEntriesLeft(count) {
  CTarHeader header;
  header.Serialize(m_ar);
  m_ar.PutDword(count);
}

void CPackageWriter::BeginEntry(const EntryRecord& head) {
  if (m_nEntriesLeft == 0) RaiseSequence("more entries than counted");
  if (m_nContentsLeft != 0) RaiseSequence("the previous entry's contents are incomplete");
  --m_nEntriesLeft;
  StoreRecordHead(m_ar, head);
  // A negative size must not reach the cast, which would turn it into a huge debt of bytes.
  m_nContentsLeft = head.nSize > 0 ? static_cast<std::uint64_t>(head.nSize) : 0;
}

void CPackageWriter::PutContents(const void* data, std::size_t size) {
  // Tested before anything is put, which also keeps the subtraction below from wrapping.
  if (size > m_nContentsLeft) RaiseSequence("contents longer than the entry's size");
  m_ar.PutBlock(data, size);
  m_nContentsLeft -= size;
}

void CPackageWriter::Finish() {
  if (m_nEntriesLeft != 0 || m_nContentsLeft != 0) RaiseSequence("the package is incomplete");
  m_ar.Flush();
}

}  // namespace vorpa
