// Which entries a restore writes: with MEMBER operands only those paths and
// what lies below those folders (or, with wildcards, the paths that match
// them as shell patterns); --exclude patterns leave entries out as the
// backup's do; with -k or --keep-newer-files an entry whose file is there
// already (or newer there, or the stored time unknown) is left.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "package/entry_record.h"
#include "tool/exclusion.h"
#include "tool/tree_supplement.h"

namespace vorpa::tool {

struct RestoreChoice {
  std::vector<std::u16string> members;   // "/" or "\" between levels
  bool bWildcards = false;               // members are shell patterns, "*" matching "/" too
  std::vector<std::u16string> excludes;  // as the backup's --exclude
  bool bKeepOld = false;
  bool bKeepNewer = false;
  bool bLeaveImages = true;  // the image rule; false: an image is written as any file
};

// kKeptImage: an image of the same size is there already, which the
// library's restore leaves too.
enum class EntryFate {
  kWrite,
  kNotSelected,
  kKeptExisting,
  kKeptNewer,
  kKeptUnknownTime,
  kKeptImage
};

class CRestoreSelection {
 public:
  explicit CRestoreSelection(RestoreChoice choice);
  // `path` is where the entry would be written.
  EntryFate FateOf(const EntryRecord& head, const std::u16string& path);
  // Whether the members choose the entry and no pattern excludes it; a
  // member that does is matched. list and verify choose by it too.
  bool IsSelected(const EntryRecord& head);
  // The members that matched no entry.
  std::vector<std::u16string> Unmatched() const;

 private:
  bool Matches(const std::u16string& member, const std::u16string& path) const;

  RestoreChoice m_choice;
  CExclusion m_exclusion;
  std::vector<bool> m_matched;
};

// The tree's account as a restore takes it: its paths stripped as the
// entries' folders are, without what `excludes` leaves out, nor a hard link
// whose first name is left out.
std::vector<NodeRecord> ChosenNodes(std::vector<NodeRecord> records,
                                    const std::vector<std::u16string>& excludes,
                                    unsigned nStripLevels);
// One node so, as the account is read; none when it is left out.
std::optional<NodeRecord> ChosenNode(NodeRecord record, const CExclusion& exclusion,
                                     unsigned nStripLevels);

}  // namespace vorpa::tool
