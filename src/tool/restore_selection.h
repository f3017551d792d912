// Which entries a restore writes: with MEMBER operands only those paths and
// what lies below those folders; with -k or --keep-newer-files an entry
// whose file is there already (or newer there, or the stored time unknown)
// is left.
#pragma once

#include <string>
#include <vector>

#include "package/entry_record.h"

namespace vorpa::tool {

struct RestoreChoice {
  std::vector<std::u16string> members;  // "/" or "\" between levels
  bool bKeepOld = false;
  bool bKeepNewer = false;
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
  // The members that matched no entry.
  std::vector<std::u16string> Unmatched() const;

 private:
  bool IsSelected(const EntryRecord& head);

  RestoreChoice m_choice;
  std::vector<bool> m_matched;
};

}  // namespace vorpa::tool
