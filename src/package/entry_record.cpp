/*
 * Writes and reads a record head as a bare sequence of fields, so the two directions agree only
 * while StoreRecordHead and LoadRecordHead handle the same fields in the same order.
 */
#include "package/entry_record.h"

#include "package/archive_stream.h"

namespace vorpa {

void StoreRecordHead(CArchiveStream& ar, std::u16string_view name, std::int32_t size,
                     std::u16string_view folder, const PackageTimes& times) {
  ar.PutString(name);
  // The signed size travels as its 32-bit pattern: -1 goes out as 0xFFFFFFFF, and the cast in
  // LoadRecordHead turns it back into -1.
  ar.PutDword(static_cast<std::uint32_t>(size));
  ar.PutString(folder);
  ar.PutTime(times.created);
  ar.PutTime(times.modified);
  ar.PutTime(times.accessed);
}

void StoreRecordHead(CArchiveStream& ar, const EntryRecord& record) {
  StoreRecordHead(ar, record.strName, record.nSize, record.strFolder, record.times);
}

EntryRecord LoadRecordHead(CArchiveStream& ar) {
  EntryRecord record;
  record.strName = ar.GetString();
  record.nSize = static_cast<std::int32_t>(ar.GetDword());
  record.strFolder = ar.GetString();
  record.times.created = ar.GetTime();
  record.times.modified = ar.GetTime();
  record.times.accessed = ar.GetTime();
  return record;
}

}  // namespace vorpa
