/*
 * Compares one archive entry with the file at the place it would be restored to, and answers with
 * an Agreement. Both CompareWithFile overloads work out the entry's path first, then pass its size
 * and a byte-comparing callback to CompareFileBeneath. That runs the checks in a fixed order: what
 * lies at the path, whether it opens, its length, then its bytes. The first check that fails
 * settles the answer, so the callback, and with it the package reader, is used only once the sizes
 * agree. The callback reads the freshly opened file forward.
 */
#include "tool/entry_comparison.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

#include "package/extraction.h"
#include "platform/file.h"
#include "platform/filesystem.h"
#include "platform/path.h"

namespace vorpa::tool {
namespace {

constexpr std::size_t kChunk = 1 << 16;

// What lies where the restore would write, found as the restore finds it.
Agreement ByStatus(const std::u16string& base, const std::u16string& relative) {
  platform::FileStatus status;
  switch (platform::InspectBeneath(base, relative, status)) {
    // kSame here says only that a regular file is there, so CompareFileBeneath goes on; it returns
    // any other value as the final answer.
    case platform::BeneathKind::kRegularFile: return Agreement::kSame;
    case platform::BeneathKind::kMissing: return Agreement::kMissing;
    case platform::BeneathKind::kOutside: return Agreement::kOutsideFolder;
    case platform::BeneathKind::kOther:
      return status.bIsFolder ? Agreement::kMissing : Agreement::kNotReadable;
  }
  return Agreement::kNotReadable;
}

bool SameBytes(platform::CFile& file, const std::byte* expected, std::size_t size) {
  const auto buffer = std::make_unique_for_overwrite<std::byte[]>(kChunk);
  for (std::size_t done = 0; done < size;) {
    // The cap at size - done keeps memcmp inside `expected`: for 70,000 bytes the requests are
    // 65,536 and then 4,464, if each read is filled.
    const std::size_t read = file.Read(buffer.get(), std::min(kChunk, size - done));
    // A read may bring fewer bytes than asked, so only those are compared. No bytes before `size`
    // is reached means the file ended early, which counts as a difference.
    if (read == 0 || std::memcmp(buffer.get(), expected + done, read) != 0) return false;
    done += read;
  }
  return true;
}

// The rest of the record's contents against the rest of `file`.
bool SameAsContents(platform::CFile& file, CPackageReader& reader) {
  const auto stored = std::make_unique_for_overwrite<std::byte[]>(kChunk);
  const auto found = std::make_unique_for_overwrite<std::byte[]>(kChunk);
  while (reader.ContentsLeft() > 0) {
    const std::size_t got = reader.ReadContents(stored.get(), kChunk);
    if (got == 0) return false;  // the package ends: the walk says so
    // Fills `found` up to `got` however short the file's reads come, so that the memcmp below sets
    // equal lengths from the same offset side by side.
    for (std::size_t done = 0; done < got;) {
      const std::size_t read = file.Read(found.get() + done, got - done);
      if (read == 0) return false;
      done += read;
    }
    if (std::memcmp(stored.get(), found.get(), got) != 0) return false;
  }
  return true;
}

// The file `relative` beneath `folder` against an entry of `size` bytes,
// whose bytes `same` compares once the size agrees.
Agreement CompareFileBeneath(const std::u16string& folder, const std::u16string& relative,
                             std::uint64_t size,
                             const std::function<bool(platform::CFile&)>& same) {
  const std::u16string base = platform::WithSeparator(folder);
  if (const Agreement found = ByStatus(base, relative); found != Agreement::kSame) return found;
  platform::CFile file;
  // What ByStatus saw can be gone or locked by now, so opening may still fail for a file found a
  // moment ago.
  if (!file.OpenBeneathForReading(base, relative, platform::ShareMode::kReadWrite)) {
    return Agreement::kNotReadable;
  }
  try {
    if (file.GetLength() != size) return Agreement::kSizeDiffers;
    return same(file) ? Agreement::kSame : Agreement::kContentsDiffer;
  } catch (const platform::CFileException&) {
    return Agreement::kNotReadable;
  }
}

}  // namespace

Agreement CheckPlacementOf(const EntryRecord& head) {
  // kSame means only that the path can be placed; no file is looked at.
  if (PlacedPathOf(head.strName, head.strFolder)) return Agreement::kSame;
  return RefusalOf(head.strName, head.strFolder) == ExtractRefusal::kNameTooLong
             ? Agreement::kNameTooLong
             : Agreement::kOutsideFolder;
}

Agreement CompareWithFile(const EntryRecord& head, CPackageReader& reader,
                          const std::u16string& folder) {
  const auto relative = PlacedPathOf(head.strName, head.strFolder);
  if (!relative) return CheckPlacementOf(head);
  // A negative size counts as 0, since the cast alone would turn -1 into 2^64 - 1.
  const std::uint64_t size = head.nSize > 0 ? static_cast<std::uint64_t>(head.nSize) : 0;
  // Capturing `reader` by reference is sound because the callback runs, if at all, before
  // CompareFileBeneath returns.
  return CompareFileBeneath(folder, *relative, size, [&reader](platform::CFile& file) {
    return SameAsContents(file, reader);
  });
}

Agreement CompareWithFile(const CTarEntry& entry, const std::u16string& folder) {
  const auto relative = entry.PlacedPath();
  if (!relative) return Agreement::kOutsideFolder;
  const std::size_t size = entry.GetSize() > 0 ? static_cast<std::size_t>(entry.GetSize()) : 0;
  return CompareFileBeneath(folder, *relative, size, [&entry, size](platform::CFile& file) {
    return SameBytes(file, entry.GetData(), size);
  });
}

}  // namespace vorpa::tool
