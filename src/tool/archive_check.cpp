#include "tool/archive_check.h"

#include <unordered_map>

#include "package/extraction.h"

namespace vorpa::tool {
namespace {

// A difference, under the path a restore would write it to (the name and
// folder as they are where the path cannot be had).
std::u16string KeyOf(const EntryRecord& head) {
  if (auto placed = PlacedPathOf(head.strName, head.strFolder)) return *placed;
  return head.strFolder + u'\n' + head.strName;
}

}  // namespace

ArchiveCheck CheckArchive(const std::u16string& path, const std::optional<std::u16string>& folder,
                          unsigned threads, const WalkProgress& progress,
                          const ComparedVisit& compared) {
  ArchiveCheck check;
  // Only the differences are held, by path, so that a later entry for the
  // same path (the one a restore leaves there) takes the earlier's place.
  std::vector<std::optional<EntryDifference>> found;
  std::unordered_map<std::u16string, std::size_t> byPath;
  const auto visit = [&](const EntryRecord& head, CPackageReader& reader) {
    ++check.nCount;
    if (head.nSize > 0) check.nBytes += head.nSize;
    const Agreement agreement =
        folder ? CompareWithFile(head, reader, *folder) : CheckPlacementOf(head);
    if (compared) compared(head, agreement);
    std::u16string key = KeyOf(head);
    if (const auto earlier = byPath.find(key); earlier != byPath.end()) {
      found[earlier->second].reset();
      byPath.erase(earlier);
    }
    if (agreement != Agreement::kSame) {
      byPath.emplace(std::move(key), found.size());
      found.push_back(EntryDifference{head.strFolder, head.strName, agreement});
    }
    return true;
  };
  check.walk = WalkArchive(path, threads, visit, progress);
  if (check.walk.read == ArchiveRead::kRead) {
    for (auto& difference : found) {
      if (difference) check.differences.push_back(std::move(*difference));
    }
  }
  return check;
}

WalkOutcome ListArchive(const std::u16string& path, unsigned threads, const HeadVisit& visit,
                        const WalkProgress& progress) {
  return WalkArchive(
      path, threads,
      [&visit](const EntryRecord& head, CPackageReader&) {
        visit(head);
        return true;
      },
      progress);
}

}  // namespace vorpa::tool
