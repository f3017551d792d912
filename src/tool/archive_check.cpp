/*
 * Checks or lists an archive in a single pass. WalkArchive hands each entry to a visitor and the
 * bytes after the package to a CSupplementReading, which is asked for its result only once the
 * walk has succeeded. CheckArchive collects differences per destination path during the walk,
 * sorts them into the result afterwards, and lets CompareTree add those of the tree's records
 * last. A malformed supplement makes the whole archive count as no package.
 */
#include "tool/archive_check.h"

#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "package/extraction.h"
#include "package/image_rule.h"
#include "platform/path.h"
#include "platform/tree_nodes.h"
#include "tool/restore_selection.h"
#include "tool/stripped_paths.h"
#include "tool/supplement_reading.h"
#include "tool/tree_comparison.h"
#include "tool/tree_survey.h"

namespace vorpa::tool {
namespace {

// A difference, under the path a restore would write it to (the name and
// folder as they are where the path cannot be had).
std::u16string KeyOf(const EntryRecord& head) {
  if (auto placed = PlacedPathOf(head.strName, head.strFolder)) return *placed;
  // The line feed keeps folder and name apart, so that "a" with "bc" and "ab" with "c" get
  // different keys.
  return head.strFolder + u'\n' + head.strName;
}

// Each of a node's differences on a line of its own, as tar -d names them;
// a file the package's comparison found missing is not named again.
void CompareTree(const std::vector<NodeRecord>& records, const std::u16string& folder,
                 ArchiveCheck& check) {
  static constexpr std::pair<std::uint32_t, Agreement> kNamed[] = {
      {kNodeMissing, Agreement::kNodeMissing},  {kNodeType, Agreement::kTypeDiffers},
      {kNodeNotLinked, Agreement::kNotLinked},  {kNodeLinkTarget, Agreement::kLinkDiffers},
      {kNodeMode, Agreement::kModeDiffers},     {kNodeOwner, Agreement::kOwnerDiffers},
      {kNodeModified, Agreement::kTimeDiffers},
  };
  // Starts with the files already counted by CheckArchive, so that the insert below counts a file
  // only when its first difference comes from the tree.
  std::unordered_set<std::u16string> differing;
  for (const EntryDifference& difference : check.differences) {
    differing.insert(difference.strFolder + difference.strName);
  }
  // A left image keeps its own mode and times.
  std::unordered_set<std::u16string> left;
  for (const EntryDifference& image : check.imagesLeft) {
    left.insert(image.strFolder + image.strName);
  }
  platform::CBeneathFolders beneath(platform::WithSeparator(folder));
  for (const NodeRecord& record : records) {
    const std::u16string path = EntryPathOf(record.strPath).value_or(u"");
    const bool bFile = record.type == NodeType::kFile || record.type == NodeType::kHardLink;
    if (bFile && left.contains(path)) continue;
    std::uint32_t found = CompareNode(record, beneath).nDifferences;
    // The type goes unnamed too, but a differing mode, owner or time of such a file is still
    // listed.
    if (bFile && differing.contains(path)) found &= ~std::uint32_t{kNodeMissing | kNodeType};
    if (found == 0) continue;
    if (!bFile) {
      ++check.nDifferingNodes;
    } else if (differing.insert(path).second) {
      // Counts the file once, however many bits are set in found.
      ++check.nDifferingFiles;
    }
    // Without a separator npos + 1 wraps to 0, which gives an empty folder and the whole path as
    // the name. Otherwise the folder keeps its trailing separator, as in the entries' own
    // differences.
    const std::size_t split = path.find_last_of(platform::kSeparator) + 1;
    for (const auto& [bit, agreement] : kNamed) {
      if (found & bit) {
        check.differences.push_back({path.substr(0, split), path.substr(split), agreement});
      }
    }
  }
}

}  // namespace

ArchiveCheck CheckArchive(const std::u16string& path, const std::optional<std::u16string>& folder,
                          unsigned threads, const WalkProgress& progress,
                          const ComparedVisit& compared, const CheckChoice& choice) {
  ArchiveCheck check;
  RestoreChoice chosen;
  chosen.excludes = choice.excludes;
  CRestoreSelection selection(std::move(chosen));
  // Only the differences are held, by path, so that a later entry for the
  // same path (the one a restore leaves there) takes the earlier's place.
  std::vector<std::optional<EntryDifference>> found;
  std::unordered_map<std::u16string, std::size_t> byPath;
  const auto visit = [&](const EntryRecord& stored, CPackageReader& reader) {
    const auto stripped = StrippedHead(stored, choice.nStripLevels);
    if (!stripped || !selection.IsSelected(*stripped)) return true;
    const EntryRecord& head = *stripped;
    ++check.nCount;
    if (head.nSize > 0) check.nBytes += head.nSize;
    Agreement agreement = folder ? CompareWithFile(head, reader, *folder) : CheckPlacementOf(head);
    // Only differing contents are excused; an image that is missing stays a difference.
    if (agreement == Agreement::kContentsDiffer && choice.bLeaveImages &&
        IsImageName(head.strName)) {
      agreement = Agreement::kImageLeft;
    }
    // Called before duplicates are settled, so the caller also hears of an entry that a later one
    // replaces.
    if (compared) compared(head, agreement);
    std::u16string key = KeyOf(head);
    if (const auto earlier = byPath.find(key); earlier != byPath.end()) {
      // The slot is emptied, not erased, because byPath holds indexes into found. If the first
      // entry for a path differs and the second matches, the slot stays empty and the path counts
      // as no difference.
      found[earlier->second].reset();
      byPath.erase(earlier);
    }
    if (agreement != Agreement::kSame) {
      // The size before push_back is the index the new difference will get.
      byPath.emplace(std::move(key), found.size());
      found.push_back(EntryDifference{head.strFolder, head.strName, agreement});
    }
    return true;
  };
  CSupplementReading supplement;
  const auto trailing = [&supplement](std::string_view bytes) { supplement.Feed(bytes); };
  check.walk = WalkArchive(path, threads, visit, progress, trailing);
  // The differences found so far are dropped, while nCount and nBytes keep what was walked.
  if (check.walk.read != ArchiveRead::kRead) return check;
  const CSupplementReading::State tree = supplement.Finish();
  if (tree == CSupplementReading::State::kMalformed) {
    check.walk.read = ArchiveRead::kNoPackage;
    return check;
  }
  for (auto& difference : found) {
    if (!difference) continue;
    auto& into =
        difference->agreement == Agreement::kImageLeft ? check.imagesLeft : check.differences;
    into.push_back(std::move(*difference));
  }
  // At this point each path has at most one difference, so the size is the number of files. It
  // must be taken before CompareTree, which can add several lines for one file.
  check.nDifferingFiles = check.differences.size();
  if (folder && tree == CSupplementReading::State::kRead && platform::HasTreeNodes()) {
    CompareTree(ChosenNodes(supplement.Records(), choice.excludes, choice.nStripLevels), *folder,
                check);
  }
  return check;
}

WalkOutcome ListArchive(const std::u16string& path, unsigned threads, const HeadVisit& visit,
                        const WalkProgress& progress, std::vector<NodeRecord>* tree) {
  CSupplementReading supplement;
  TrailingVisit trailing;
  // Without a tree the visitor stays empty, and the supplement is neither fed nor judged.
  if (tree) trailing = [&supplement](std::string_view bytes) { supplement.Feed(bytes); };
  WalkOutcome outcome = WalkArchive(
      path, threads,
      [&visit](const EntryRecord& head, CPackageReader&) {
        visit(head);
        return true;
      },
      progress, trailing);
  if (!tree || outcome.read != ArchiveRead::kRead) return outcome;
  const CSupplementReading::State state = supplement.Finish();
  if (state == CSupplementReading::State::kMalformed) outcome.read = ArchiveRead::kNoPackage;
  // In any other state *tree is left as the caller passed it.
  if (state == CSupplementReading::State::kRead) *tree = supplement.Records();
  return outcome;
}

}  // namespace vorpa::tool
