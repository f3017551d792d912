// verify's and list's pipelines: the archive read once, as it arrives
// (stream and package, no temporary space); verify with a folder also
// compares every entry with the file a restore would write, and like the
// restore lets the last of several entries for one path decide.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "package/entry_record.h"
#include "tool/archive_reader.h"
#include "tool/entry_comparison.h"
#include "tool/package_walk.h"
#include "tool/tree_supplement.h"

namespace vorpa::tool {

struct EntryDifference {
  std::u16string strFolder;
  std::u16string strName;
  Agreement agreement;
};

struct ArchiveCheck {
  WalkOutcome walk;
  std::vector<EntryDifference> differences;  // in archive order, then the tree's
  std::vector<EntryDifference> imagesLeft;   // kImageLeft, in archive order
  std::uint64_t nCount = 0;
  std::uint64_t nDifferingFiles = 0;  // entries with at least one difference
  std::uint64_t nDifferingNodes = 0;  // links and folders of the tree's account
  std::int64_t nBytes = 0;            // the entries' sizes, negative ones left out
};

// Told of each entry as it is compared, with what the comparison found.
using ComparedVisit = std::function<void(const EntryRecord& head, Agreement agreement)>;

// What the restore to compare with was asked: the entries it left out and
// the levels it dropped, and whether it kept the image rule.
struct CheckChoice {
  std::vector<std::u16string> excludes;
  unsigned nStripLevels = 0;
  bool bLeaveImages = true;
};

// Compares each entry as it is read, as `choice` places it (an entry it
// leaves out is not counted). Without a folder an entry differs only when a
// restore would refuse its path.
ArchiveCheck CheckArchive(const std::u16string& path, const std::optional<std::u16string>& folder,
                          unsigned threads, const WalkProgress& progress = {},
                          const ComparedVisit& compared = {}, const CheckChoice& choice = {});

// Each record head in order, its contents passed over; the outcome of the
// whole reading (a listing is to be trusted only when it is kRead).
using HeadVisit = std::function<void(const EntryRecord& head)>;
// With `tree`, the archive's account of the tree is read into it too: the
// outcome is kNoPackage when that account does not read whole.
WalkOutcome ListArchive(const std::u16string& path, unsigned threads, const HeadVisit& visit,
                        const WalkProgress& progress = {}, std::vector<NodeRecord>* tree = nullptr);

}  // namespace vorpa::tool
