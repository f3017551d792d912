/*
 * Moves one file between disk, memory and a package record. Capture and Load fill the entry, Store
 * and Extract write it out. Both fillers reset first and hand over m_pData last, once it is whole,
 * so a failure leaves the entry without contents. A positive size with no contents therefore marks
 * an unusable entry, which Store and Extract refuse.
 */
#include "package/tar_entry.h"

#include <type_traits>

#include "package/archive_stream.h"
#include "package/entry_record.h"
#include "package/extraction.h"
#include "platform/beneath_folders.h"
#include "platform/file.h"
#include "platform/filesystem.h"
#include "platform/memory.h"
#include "platform/path.h"

namespace vorpa {

// CTarArchive::SetSize counts on resize leaving the collection unchanged when it throws. For a
// move-only type std::vector promises that only if the move cannot throw.
static_assert(std::is_nothrow_move_constructible_v<CTarEntry>,
              "growing the collection must move entries, never copy them");

namespace {

using platform::kSeparator;
using platform::WithSeparator;

// Uninitialised: the file or the package fills it at once.
std::unique_ptr<std::byte[]> Contents(std::int32_t size) {
  // The size must not be negative, as the cast would make it enormous. Load returns early for such
  // sizes and CaptureBeneath starts from an unsigned one. Zero gives an empty array and a pointer
  // that is not null.
  auto contents = std::make_unique_for_overwrite<std::byte[]>(static_cast<std::size_t>(size));
  platform::AdviseLargeBlock(contents.get(), static_cast<std::size_t>(size));
  return contents;
}

}  // namespace

void CTarEntry::Reset() {
  m_strName.clear();
  m_strFolder.clear();
  m_nSize = 0;
  m_timeCreated = m_timeModified = m_timeAccessed = CurrentPackageTime();
  m_pData.reset();
}

void CTarEntry::Serialize(CArchiveStream& ar) {
  if (ar.IsStoring()) {
    Store(ar);
  } else {
    Load(ar);
  }
}

void CTarEntry::Store(CArchiveStream& ar) const {
  // Raised before the head is put, so no partial record of this entry reaches the stream.
  if (m_nSize > 0 && !m_pData) {
    throw CArchiveException(CArchiveException::Cause::kBadFormat, "entry without contents");
  }
  StoreRecordHead(ar, m_strName, m_nSize, m_strFolder,
                  {m_timeCreated, m_timeModified, m_timeAccessed});
  if (m_nSize > 0) ar.PutBlock(m_pData.get(), static_cast<std::size_t>(m_nSize));
}

void CTarEntry::Load(CArchiveStream& ar) {
  Reset();
  EntryRecord head = LoadRecordHead(ar);
  m_strName = std::move(head.strName);
  m_nSize = head.nSize;
  m_strFolder = std::move(head.strFolder);
  m_timeCreated = head.times.created;
  m_timeModified = head.times.modified;
  m_timeAccessed = head.times.accessed;
  // A negative size is kept as read and has no contents after it, just like zero.
  if (m_nSize <= 0) return;
  // Asked before the allocation, so a head claiming 2,000,000,000 bytes in a short package does
  // not first cost that memory.
  ar.RequireLeft(static_cast<std::uint64_t>(m_nSize));
  auto data = Contents(m_nSize);
  if (ar.GetBlock(data.get(), static_cast<std::size_t>(m_nSize)) <
      static_cast<std::size_t>(m_nSize)) {
    throw CArchiveException(CArchiveException::Cause::kEndOfData, "contents cut short");
  }
  m_pData = std::move(data);
}

bool CTarEntry::Capture(const std::u16string& path, const std::u16string& folder) {
  try {
    const std::u16string name = platform::FileNameOf(path);
    // The folder is what remains before the name: "/data/a.txt" has 11 characters, the name 5, so
    // the first 6, "/data/", are held.
    platform::CBeneathFolders parent(path.substr(0, path.size() - name.size()));
    return CaptureBeneath(parent, name, folder) == CaptureResult::kCaptured;
  } catch (...) {  // no memory for a path
    return false;
  }
}

CTarEntry::CaptureResult CTarEntry::CaptureBeneath(platform::CBeneathFolders& base,
                                                   const std::u16string& relative,
                                                   const std::u16string& folder) {
  try {
    Reset();
    platform::CFile file;
    if (!file.OpenBeneathForReading(base, relative, platform::ShareMode::kRead)) {
      return file.LastOpenMetNoFile() ? CaptureResult::kNoFile : CaptureResult::kFailed;
    }
    platform::FileStatus status;
    // Below the limit the cast is exact: 2147483647 bytes still fit, 2147483648 do not.
    if (!file.GetStatus(status) || status.nSize >= kSizeLimit) return CaptureResult::kFailed;
    m_nSize = static_cast<std::int32_t>(status.nSize);
    const PackageTimes times = TimesOf(status);
    m_timeCreated = times.created;
    m_timeModified = times.modified;
    m_timeAccessed = times.accessed;
    m_strName = file.GetFileName();
    m_strFolder = folder;
    auto data = Contents(m_nSize);
    // A file that shrank after its status was taken reads short and fails here. Name, size and
    // times stay filled in, but m_pData is still null from Reset.
    if (file.Read(data.get(), static_cast<std::size_t>(m_nSize)) !=
        static_cast<std::size_t>(m_nSize)) {
      return CaptureResult::kFailed;
    }
    file.Close();
    m_pData = std::move(data);
    return CaptureResult::kCaptured;
  } catch (...) {  // a failed read or no memory
    m_pData.reset();
    return CaptureResult::kFailed;
  }
}

void CTarEntry::CreateFolders(const std::u16string& base, const std::u16string& folder) {
  CreateFoldersBeneath(base, folder);
}

std::optional<std::u16string> CTarEntry::PlacedPath() const {
  return PlacedPathOf(m_strName, m_strFolder);
}

bool CTarEntry::Extract(const std::u16string& target, bool bCreateFolders) const {
  try {
    // This hold lasts for one call; a restore of many entries can share one through the other
    // overload.
    platform::CBeneathFolders folders(WithSeparator(target));
    return Extract(folders, bCreateFolders);
  } catch (...) {  // no memory for the hold
    return false;
  }
}

bool CTarEntry::Extract(platform::CBeneathFolders& target, bool bCreateFolders) const {
  try {
    if (m_nSize > 0 && !m_pData) return false;
    int osError = 0;
    // ExtractFile decides on the path and calls the lambda to supply the bytes; an empty entry
    // writes none. The error number goes no further, as callers learn only success or failure.
    const ExtractRefusal refusal = ExtractFile(
        {target.GetTarget(), m_strName, m_strFolder, bCreateFolders,
         platform::Durability::kEachFile, &target},
        [&](platform::CFile& file) {
          if (m_nSize > 0) file.Write(m_pData.get(), static_cast<std::size_t>(m_nSize));
        },
        osError);
    return refusal == ExtractRefusal::kNone;
  } catch (...) {  // writing, flushing or putting in place failed
    return false;
  }
}

}  // namespace vorpa
