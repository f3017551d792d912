// The restore's staging: each entry written whole to a staged file in its
// final folder (confined beneath the target), nothing under a final name
// until every entry is staged and the archive has checked out to its end.
// Then one flush of the file system, every staged file takes its name by the
// extraction's own placement and replacement rules, and a second flush
// makes the names last. Discarded instead, every staged file and every
// folder the restore created goes, and what existed stays as it was.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "package/entry_record.h"
#include "package/package_reader.h"
#include "package/placed_paths.h"
#include "platform/beneath_folders.h"
#include "platform/replacing_file.h"
#include "tool/restore_selection.h"
#include "tool/streaming_restore.h"
#include "tool/tree_supplement.h"

namespace vorpa::tool {

class CStagedRestore {
 public:
  CStagedRestore(const std::u16string& target, const StreamingRestoreOptions& options,
                 IRestoreEvents& events, RestoreOutcome& outcome);
  ~CStagedRestore();  // discards what was not placed
  CStagedRestore(const CStagedRestore&) = delete;
  CStagedRestore& operator=(const CStagedRestore&) = delete;

  // Stages the entry whose head was just read, its contents from `reader`.
  // False when the restore cannot go on (a staged file could not be
  // written: a full disk, the size limit); `outcome` then says why.
  bool Stage(const EntryRecord& head, CPackageReader& reader);
  // The archive's bytes consumed of its size, told as the decoding's progress.
  void Consumed(std::uint64_t consumed, std::uint64_t size);
  // Once the whole archive has checked out: every staged file in place.
  void Place();
  // Then what the archive's supplement keeps: the placed files' owners,
  // modes and exact times, hard links, symbolic links and folders (not for
  // a restore of chosen members, which places files only).
  void ApplyTree(const std::vector<NodeRecord>& records);
  // Every staged file and every folder created goes. Raises nothing.
  void Discard() noexcept;

 private:
  struct Staged {
    std::u16string strRelative;  // folder and name, as placed beneath the target
    platform::StagedFile file;   // none: an image already there
    std::uint64_t nSize;
    EntryFate fate = EntryFate::kWrite;  // kKeptImage: counted as restored, told as left
  };

  // The one point where an entry's fate is decided (selection, keep options).
  EntryFate DecideFate(const EntryRecord& head, const std::u16string& path);
  void NoteNewFolders(const std::u16string& folder);
  int ApplyNode(class CTreeRestorer& restorer, const NodeRecord& record);
  // A node of the tree's account, by its full path as messages name it.
  std::u16string NodePathOf(const std::string& supplementPath) const;
  std::u16string PathOf(const std::u16string& relative) const;

  std::u16string m_strTarget;
  const StreamingRestoreOptions& m_options;
  IRestoreEvents& m_events;
  RestoreOutcome& m_outcome;
  platform::CBeneathFolders m_folders;
  CRestoreSelection m_selection;
  CPlacedPaths m_placed;
  std::unordered_set<std::u16string>
      m_placedFiles;  // relative, each file that took its name  // the paths taken, as the target's
                      // file system compares names
  std::deque<Staged> m_staged;
  std::unordered_set<std::u16string> m_knownFolders;  // relative, met in this restore
  std::vector<std::u16string> m_createdFolders;       // full paths, parents first
  std::unique_ptr<char[]> m_pCopyBuffer;              // one for every entry's contents
  bool m_bDone = false;                               // placed: nothing left to discard
};

}  // namespace vorpa::tool
