// The restore's staging: each entry written whole before anything takes a
// final name (confined beneath the target): a file in a folder that is
// there to a staged file beside its final name, a file in a folder that is
// not there yet under its final name inside a staged folder that stands for
// the first missing level (one rename places a whole new sub-tree). Only
// once every entry is staged and the archive has checked out to its end:
// one flush of the file system, every staged folder and file takes its name
// by the extraction's own placement and replacement rules, and a second
// flush makes the names last. Discarded instead, every staged file and
// folder goes, and what existed stays as it was.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "package/entry_record.h"
#include "package/package_reader.h"
#include "package/placed_paths.h"
#include "platform/beneath_folders.h"
#include "platform/replacing_file.h"
#include "platform/staged_folder.h"
#include "tool/restore_selection.h"
#include "tool/staged_list.h"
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
  // `choose` strips each node as the entries were, or leaves it out.
  using NodeChoice = std::function<std::optional<NodeRecord>(NodeRecord&&)>;
  void ApplyTree(const class CSupplementReading& account, const NodeChoice& choose);
  // Every staged file and every folder created goes. Raises nothing.
  void Discard() noexcept;

 private:
  using Staged = CStagedList::Entry;

  // A staged folder and the first missing level it stands for.
  struct StagedRoot {
    std::u16string strRelative;  // the final name beneath the target
    platform::StagedFolder folder;
    std::uint64_t nFiles = 0;
    std::uint64_t nBytes = 0;
  };

  // The one point where an entry's fate is decided (selection, keep options).
  EntryFate DecideFate(const EntryRecord& head, const std::u16string& path);
  // Where the entries of the relative `folder` are written: the folder
  // itself where it is there, else inside the staged folder of its first
  // missing level (made now). nullopt with `osError` when none can be made.
  struct WrittenFolder {
    std::u16string strFolder;
    StagedRoot* pRoot = nullptr;  // the staged folder it lies in
  };
  std::optional<WrittenFolder> WrittenFolderOf(const std::u16string& folder, int& osError);
  // Writes the entry into `folder` (its written folder); false as Stage.
  bool Write(const EntryRecord& head, CPackageReader& reader, const std::u16string& folder,
             const std::u16string& relative, StagedRoot* pRoot);
  // Keeps a staged file on the list; false, the file dropped, as Stage.
  bool Keep(Staged staged);
  void PlaceRoots(std::uint64_t count);
  void PlaceStagedFiles(std::uint64_t count);
  // Whether this restore put the file `relative` in place.
  bool WasPlaced(const std::u16string& relative) const;
  std::u16string KeyOf(std::u16string_view relative) const;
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
  bool m_bIgnoresCase;
  // Staged files that took their name, by a 64-bit hash of their relative
  // path (sorted once placed): 8 bytes a file, where a restore over a tree
  // of millions of files would hold each path again.
  std::vector<std::uint64_t> m_placedFiles;
  CStagedList m_staged;
  // Each folder met, as the target's file system compares names, and where
  // its entries are written.
  std::unordered_map<std::u16string, WrittenFolder> m_knownFolders;
  std::deque<StagedRoot> m_roots;                      // a deque: the known folders point into it
  std::unordered_set<std::u16string> m_placedRoots;    // keys of the roots that took their name
  std::unordered_set<std::u16string> m_failedInRoots;  // relative, files that a root does not hold
  std::unique_ptr<char[]> m_pCopyBuffer;               // one for every entry's contents
  bool m_bDone = false;                                // placed: nothing left to discard
};

}  // namespace vorpa::tool
