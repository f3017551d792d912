#include "tool/archive_check.h"

namespace vorpa::tool {
namespace {

Agreement CheckEntry(const CTarEntry& entry, const std::optional<std::u16string>& folder) {
  if (folder) return CompareWithFile(entry, *folder);
  return entry.PlacedPath() ? Agreement::kSame : Agreement::kOutsideFolder;
}

}  // namespace

ArchiveCheck CheckArchive(const std::u16string& path, const std::optional<std::u16string>& folder,
                          unsigned threads, CTarArchive& archive) {
  ArchiveCheck check;
  check.read = ReadArchive(path, archive, threads);
  if (check.read != ArchiveRead::kRead) return check;
  for (int i = 0; i < archive.GetCount(); ++i) {
    const CTarEntry& entry = archive.GetAt(i);
    if (entry.GetSize() > 0) check.nBytes += entry.GetSize();
    const Agreement agreement = CheckEntry(entry, folder);
    if (agreement != Agreement::kSame) check.differences.push_back({i, agreement});
  }
  return check;
}

}  // namespace vorpa::tool
