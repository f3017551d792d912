/*
 * Compares an entry's bytes in memory with the file on disk, in steps that each end the comparison
 * with their own Agreement: placement, opening, length, then contents. The length comes before the
 * contents so that a file of another size is settled without reading it. AgreementText puts the
 * result into words.
 */
#include "cli/entry_comparison.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "package/placement.h"
#include "platform/file.h"
#include "platform/filesystem.h"
#include "platform/path.h"

namespace vorpa::cli {
namespace {

constexpr std::size_t kChunk = 1 << 16;

// Where the restore writes the entry.
std::u16string PathOf(const CTarEntry& entry, const std::u16string& folder) {
  return platform::WithSeparator(folder) + entry.GetFolder() + entry.GetName();
}

// Asks for the status only after opening has failed: a folder, or a path whose status cannot be
// had, counts as missing.
Agreement OpenFailure(const std::u16string& path) {
  platform::FileStatus status;
  const bool bFile = platform::GetFileStatus(path, status) && !status.bIsFolder;
  return bFile ? Agreement::kNotReadable : Agreement::kMissing;
}

bool SameBytes(platform::CFile& file, const std::byte* expected, std::size_t size) {
  const auto buffer = std::make_unique_for_overwrite<std::byte[]>(kChunk);
  for (std::size_t done = 0; done < size;) {
    // A read may bring less than asked, so only what came is compared and counted. 70000 bytes
    // take at least two reads, of up to 65536 and then the rest.
    const std::size_t read = file.Read(buffer.get(), std::min(kChunk, size - done));
    // Reading nothing before size is reached means the file ended early, which counts as a
    // difference.
    if (read == 0 || std::memcmp(buffer.get(), expected + done, read) != 0) return false;
    done += read;
  }
  return true;
}

}  // namespace

Agreement CompareWithFile(const CTarEntry& entry, const std::u16string& folder) {
  // Comes before the path is built, so an entry that leads out of the folder never gets a file
  // opened.
  if (CheckPlacement(entry.GetName(), entry.GetFolder(), platform::ColonIsPathSyntax()) !=
      Placement::kInside) {
    return Agreement::kOutsideFolder;
  }
  const std::u16string path = PathOf(entry, folder);
  platform::CFile file;
  if (!file.OpenForReading(path, platform::ShareMode::kReadWrite)) return OpenFailure(path);
  try {
    // A negative size would become a huge unsigned number in the cast; as 0 it agrees with an
    // empty file.
    const std::size_t size = entry.GetSize() > 0 ? static_cast<std::size_t>(entry.GetSize()) : 0;
    if (file.GetLength() != size) return Agreement::kSizeDiffers;
    return SameBytes(file, entry.GetData(), size) ? Agreement::kSame : Agreement::kContentsDiffer;
  } catch (const platform::CFileException&) {
    return Agreement::kNotReadable;
  }
}

std::string AgreementText(Agreement agreement) {
  switch (agreement) {
    case Agreement::kSame: return "same";
    case Agreement::kMissing: return "missing";
    case Agreement::kNotReadable: return "cannot be read";
    case Agreement::kSizeDiffers: return "size differs";
    case Agreement::kContentsDiffer: return "contents differ";
    case Agreement::kOutsideFolder: return "unsafe path";
  }
  return "differs";
}

}  // namespace vorpa::cli
