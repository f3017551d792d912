#include "package/tar_archive.h"

#include <new>

#include "package/archive_stream.h"
#include "package/entry_record.h"
#include "platform/file.h"
#include "platform/replacing_file.h"

namespace vorpa {
void CTarArchive::RemoveAll() { std::vector<CTarEntry>().swap(m_entries); }

bool CTarArchive::SetSize(int count) {
  if (count < 0) return false;
  if (count == 0) {
    RemoveAll();
    return true;
  }
  try {
    m_entries.resize(static_cast<std::size_t>(count));  // unchanged if it throws
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
}

void CTarArchive::Clear() {
  RemoveAll();
  m_header.Reset();
}

bool CTarArchive::Serialize(CArchiveStream& ar) {
  try {
    m_header.Serialize(ar);
    if (!m_header.HasSupportedVersion()) {
      Clear();
      return false;
    }
    SerializeEntries(ar);
    return true;
  } catch (...) {  // end of data, bad format, no memory, a failed read or write
    if (ar.IsLoading()) Clear();
    return false;
  }
}

void CTarArchive::SerializeEntries(CArchiveStream& ar) {
  if (ar.IsStoring()) {
    ar.PutDword(static_cast<std::uint32_t>(GetCount()));
  } else {
    const auto count = static_cast<std::int32_t>(ar.GetDword());
    if (count < 0) throw CArchiveException(CArchiveException::Cause::kBadFormat, "count < 0");
    ar.RequireLeft(kSmallestRecord * static_cast<std::uint64_t>(count));
    if (!SetSize(count)) throw std::bad_alloc();
  }
  for (auto& entry : m_entries) entry.Serialize(ar);
}

bool CTarArchive::LoadFromFile(const std::u16string& path) {
  platform::CFile file;
  if (!file.OpenForReading(path, platform::ShareMode::kNone)) return false;
  try {
    CArchiveStream ar(file, CArchiveStream::Direction::kLoad);
    return Serialize(ar);  // the file closes on leaving; a reader has nothing to lose
  } catch (...) {          // no memory for the stream's buffer
    Clear();
    return false;
  }
}

bool CTarArchive::SaveToFile(const std::u16string& path) {
  platform::CReplacingFile file;
  if (!file.Create(path, platform::ShareMode::kNone)) return false;
  try {
    CArchiveStream ar(file.GetFile(), CArchiveStream::Direction::kStore);
    if (!Serialize(ar)) return false;  // the file that was there stays
    ar.Flush();
    file.Commit();
    return true;
  } catch (...) {  // writing, flushing or putting in place failed
    return false;
  }
}

}  // namespace vorpa
