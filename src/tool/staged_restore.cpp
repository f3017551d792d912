/*
 * Restores in two phases: entries are staged one by one, then placed together. Stage decides an
 * entry's fate, finds where its folder is written and hands the contents to Write; Place flushes,
 * names the staged folders and then the files, and flushes again. ApplyTree belongs after Place,
 * because WasPlaced relies on the hashes and root keys that placing collects. A refused entry is
 * added to the outcome's failures and the work goes on, while a CFileException during staging sets
 * the status and stops it. Discard, which the destructor also runs, drops what is still staged.
 */
#include "tool/staged_restore.h"

#include <algorithm>
#include <memory>

#include "package/extraction.h"
#include "package/image_rule.h"
#include "platform/filesystem.h"
#include "platform/name_case.h"
#include "platform/path.h"
#include "tool/attribute_batches.h"
#include "tool/failure_reason.h"
#include "tool/stored_times.h"
#include "tool/supplement_reading.h"
#include "tool/tree_restoring.h"
#include "tool/tree_survey.h"

namespace vorpa::tool {
namespace {

using Cause = EntryFailure::Cause;

constexpr std::size_t kCopyChunk = std::size_t{256} << 10;
// Past this many, setting files' attributes gains no more on one disk.
constexpr unsigned kAttributeWorkers = 8;

bool IsSeparator(char16_t unit) { return unit == platform::kSeparator || unit == u'/'; }

// FNV-1a over the path's units: two of a million paths share a hash by
// chance in about one restore of thirty million.
std::uint64_t HashOf(std::u16string_view path) {
  std::uint64_t hash = 14695981039346656037ULL;
  for (const char16_t unit : path) {
    // Mixes in a whole 16-bit unit at a time, so the values differ from a byte-wise FNV-1a; they
    // are compared only with each other.
    hash = (hash ^ unit) * 1099511628211ULL;
  }
  return hash;
}

}  // namespace

// The options, events and outcome are kept by reference and must outlive this object: the
// destructor's Discard still reads the options and the outcome.
CStagedRestore::CStagedRestore(const std::u16string& target, const StreamingRestoreOptions& options,
                               IRestoreEvents& events, RestoreOutcome& outcome)
    : m_strTarget(target),
      m_options(options),
      m_events(events),
      m_outcome(outcome),
      m_folders(platform::WithSeparator(target)),
      m_selection(options.choice),
      m_placed(platform::FolderIgnoresCase(target)),
      m_bIgnoresCase(platform::FolderIgnoresCase(target)) {}

CStagedRestore::~CStagedRestore() { Discard(); }

std::u16string CStagedRestore::PathOf(const std::u16string& relative) const {
  return platform::WithSeparator(m_strTarget) + relative;
}

// Where the target ignores case, "Docs/A" and "docs/a" give one key, so a folder spelled two ways
// is looked up as one.
std::u16string CStagedRestore::KeyOf(std::u16string_view relative) const {
  return m_bIgnoresCase ? platform::UpperCaseName(relative) : std::u16string(relative);
}

EntryFate CStagedRestore::DecideFate(const EntryRecord& head, const std::u16string& path) {
  return m_selection.FateOf(head, path);
}

// Level by level, parents first. A level that is there may hold what a
// killed restore staged: that goes. Below a staged folder nothing is there.
std::optional<CStagedRestore::WrittenFolder> CStagedRestore::WrittenFolderOf(
    const std::u16string& folder, int& osError) {
  // Take "a/b/c/" where only "a" is there. Level "a" is written as itself; "a/b" gets a staged
  // folder made beneath "a" and becomes a root; "a/b/c" is that staged folder's path plus "/c".
  // The final separator is appended after the loop.
  WrittenFolder written;  // of the level above
  std::size_t above = 0;  // its length in `folder`
  for (std::size_t end = 0; end < folder.size(); ++end) {
    // A level ends at a separator or at the last unit, so "a/b" and "a/b/" both give the levels
    // "a" and "a/b".
    if (!IsSeparator(folder[end]) && end + 1 != folder.size()) continue;
    const std::size_t length = IsSeparator(folder[end]) ? end : end + 1;
    // A leading separator would give an empty level.
    if (length == 0) continue;
    const std::u16string level = folder.substr(0, length);
    std::u16string key = KeyOf(level);
    // A folder met before is neither looked up on disk nor staged again; a second staged folder
    // for the same level would compete for its final name.
    if (const auto known = m_knownFolders.find(key); known != m_knownFolders.end()) {
      written = known->second;
      above = length;
      continue;
    }
    WrittenFolder here{level, written.pRoot};
    platform::FileStatus status;
    if (written.pRoot) {
      here.strFolder = written.strFolder + folder.substr(above, length - above);
    } else if (platform::GetFileStatus(PathOf(level), status)) {
      if (status.bIsFolder) platform::RemoveAbandonedTemporaryFiles(PathOf(level));
    } else {
      auto staged = platform::CreateStagedFolder(m_folders, written.strFolder, osError);
      if (!staged) return std::nullopt;
      here.strFolder = staged->strRelative;
      here.pRoot = &m_roots.emplace_back(StagedRoot{level, std::move(*staged)});
    }
    // Kept under the level's key but with the spelling first met, which later entries of that
    // folder then share.
    written = m_knownFolders.emplace(std::move(key), std::move(here)).first->second;
    above = length;
  }
  written.strFolder += folder.substr(above);
  return written;
}

void CStagedRestore::Consumed(std::uint64_t consumed, std::uint64_t size) {
  m_events.Decompressing(consumed, size);
}

bool CStagedRestore::Stage(const EntryRecord& head, CPackageReader& reader) {
  // Only the first entry finds the map empty. The empty key added here marks the target's own
  // cleanup as done, so it cannot run again and remove files this restore has staged.
  if (m_knownFolders.empty()) {
    platform::RemoveAbandonedTemporaryFiles(m_strTarget);
    m_knownFolders.emplace(u"", WrittenFolder{});
  }
  const std::u16string relative = head.strFolder + head.strName;
  const std::u16string path = PathOf(relative);
  const EntryFate fate = DecideFate(head, path);
  // Tested before the path is claimed, so an entry that is left out does not take the path from
  // one that is written. An entry not selected is passed over without an event.
  if (fate != EntryFate::kWrite) {
    if (fate != EntryFate::kNotSelected) m_events.Placed(path, fate, false);
    return true;
  }
  if (!m_placed.Claim(head.strFolder, head.strName)) {
    m_outcome.failed.push_back({path, Cause::kSameFile});
    m_events.Placed(path, fate, false);
    return true;
  }
  const auto placed = PlacedPathOf(head.strName, head.strFolder);
  // The missing path tells only that the entry is refused; RefusalOf is asked again for the reason
  // and the system's error.
  if (!placed) {
    int osError = 0;
    const ExtractRefusal refusal = RefusalOf(head.strName, head.strFolder, &osError);
    const Cause cause = refusal == ExtractRefusal::kNameTooLong  ? Cause::kNameTooLong
                        : refusal == ExtractRefusal::kNotCreated ? Cause::kNotCreated
                                                                 : Cause::kOutside;
    m_outcome.failed.push_back({path, cause, osError});
    m_events.Placed(path, fate, false);
    return true;
  }
  int osError = 0;
  const auto folder = WrittenFolderOf(head.strFolder, osError);
  if (!folder) {
    m_outcome.failed.push_back({path, Cause::kNotCreated, osError});
    m_events.Placed(path, fate, false);
    return true;
  }
  // Inside a staged folder there is no earlier image to meet, so the check is made only for
  // folders already in the target.
  if (!folder->pRoot && m_options.choice.bLeaveImages &&
      IsImageAlreadyThere(head.strName, head.strFolder, head.nSize, m_strTarget)) {
    // A negative size counts as 0; cast directly, -1 would become 18446744073709551615 and ruin
    // the byte totals.
    const auto size = static_cast<std::uint64_t>(head.nSize > 0 ? head.nSize : 0);
    // Listed with an empty staged file, so placing counts it among the restored files but reports
    // it as not written.
    return Keep({relative, {}, size, EntryFate::kKeptImage});
  }
  return Write(head, reader, folder->strFolder, *placed, folder->pRoot);
}

// Without a root the file is staged beside its final name and goes on the list. With one it is
// written under its final name inside the staged folder, and only the root's counters and
// m_failedInRoots remember it, since the folder's single rename places it.
bool CStagedRestore::Write(const EntryRecord& head, CPackageReader& reader,
                           const std::u16string& folder, const std::u16string& relative,
                           StagedRoot* pRoot) {
  const std::u16string path = PathOf(head.strFolder + head.strName);
  const auto size = static_cast<std::uint64_t>(head.nSize > 0 ? head.nSize : 0);
  platform::StagedFile staged;
  int osError = 0;
  try {
    const ExtractRequest request{m_strTarget,
                                 head.strName,
                                 folder,
                                 true,
                                 platform::Durability::kDeferred,
                                 &m_folders,
                                 pRoot ? nullptr : &staged,
                                 pRoot != nullptr};
    const ExtractRefusal refusal = ExtractFile(
        request,
        [&](platform::CFile& file) {
          // Allocated at the first entry that needs it and left uninitialised, as each read fills
          // the part that is then written.
          if (!m_pCopyBuffer) m_pCopyBuffer = std::make_unique_for_overwrite<char[]>(kCopyChunk);
          char* buffer = m_pCopyBuffer.get();
          // Reading stops at the first count of 0. Only a CFileException is caught below; anything
          // else raised while reading passes on to the caller of Stage.
          for (std::size_t got; (got = reader.ReadContents(buffer, kCopyChunk)) > 0;) {
            file.Write(buffer, got);
          }
          // Set on the complete file before it takes its name; where the
          // system refuses, it keeps the time of the restore.
          if (m_options.bApplyTimes) platform::ApplyFileTimes(file, StoredTimesOf(head.times));
        },
        osError);
    if (refusal != ExtractRefusal::kNone) {
      const Cause cause = refusal == ExtractRefusal::kNotCreated    ? Cause::kNotCreated
                          : refusal == ExtractRefusal::kNameTooLong ? Cause::kNameTooLong
                                                                    : Cause::kOutside;
      m_outcome.failed.push_back({PathOf(relative), cause, osError});
      // WasPlaced takes what lies below a placed root as placed, so a file missing from it has to
      // be remembered by name.
      if (pRoot) m_failedInRoots.insert(relative);
      m_events.Placed(path, EntryFate::kWrite, false);
      return true;
    }
  } catch (const platform::CFileException& failure) {
    // A file that cannot be written whole (a full disk, the size limit)
    // stops the restore: nothing is restored then.
    m_outcome.failed.push_back({path, Cause::kNotWritten, failure.OsError()});
    m_outcome.status = RestoreStatus::kNotStaged;
    m_outcome.reason = ReasonOf(failure);
    return false;
  }
  if (!pRoot) return Keep({relative, std::move(staged), size});
  // A later entry of the same path replaced it in the staged folder.
  m_failedInRoots.erase(relative);
  // Held on the root until it takes its name; if that fails, these numbers never reach the
  // outcome.
  ++pRoot->nFiles;
  pRoot->nBytes += size;
  m_events.Placed(path, EntryFate::kWrite, true);
  return true;
}

bool CStagedRestore::Keep(Staged staged) {
  try {
    // Pushes a copy, because the handler below still needs the path and the staged file to drop
    // it.
    m_staged.Push(staged);
    return true;
  } catch (const platform::CFileException& failure) {
    platform::CReplacingFile::DropStaged(m_folders, staged.strRelative, staged.file);
    m_outcome.failed.push_back({PathOf(staged.strRelative), Cause::kNotWritten, failure.OsError()});
    m_outcome.status = RestoreStatus::kNotStaged;
    m_outcome.reason = ReasonOf(failure);
    return false;
  }
}

void CStagedRestore::Place() {
  // Set even when nothing was staged, so that the destructor's Discard returns early and leaves a
  // newly created target folder in place.
  m_bDone = true;
  // The staged files' bytes on disk before any takes its name; the names
  // after, with the second flush.
  if ((!m_staged.IsEmpty() || !m_roots.empty()) && !platform::FlushFileSystemOf(m_strTarget)) {
    m_outcome.status = RestoreStatus::kNotFlushed;
    m_bDone = false;
    Discard();
    return;
  }
  // Known only now, as any entry up to the last could still have matched a member.
  for (const std::u16string& member : m_selection.Unmatched()) {
    m_outcome.failed.push_back({member, Cause::kNotInArchive});
  }
  // Totalled before PlaceRoots clears the roots. With 3 files in roots and 5 on the list it is 8,
  // and PlaceStagedFiles starts its progress at 8 - 5 = 3.
  std::uint64_t count = m_staged.Size();
  for (const StagedRoot& root : m_roots) count += root.nFiles;
  PlaceRoots(count);
  PlaceStagedFiles(count);
  // A failure here changes the status only; the names already taken are not undone.
  if (m_outcome.bTargetChanged && !platform::FlushFileSystemOf(m_strTarget)) {
    m_outcome.status = RestoreStatus::kNotFlushed;
  }
}

// A staged folder whose name something else took meanwhile goes, with the
// files it holds; that name stays as it is.
void CStagedRestore::PlaceRoots(std::uint64_t count) {
  for (StagedRoot& root : m_roots) {
    int osError = 0;
    const std::u16string path = PathOf(root.strRelative);
    if (!platform::PlaceStagedFolder(m_folders, root.folder, root.strRelative, osError)) {
      platform::DropStagedFolder(root.folder);
      m_outcome.failed.push_back({path, Cause::kNotWritten, osError});
      continue;
    }
    // Stored as a key, since WasPlaced looks the folders up by KeyOf.
    m_placedRoots.insert(KeyOf(root.strRelative));
    m_outcome.bTargetChanged = true;
    m_outcome.nWritten += root.nFiles;
    m_outcome.nBytes += root.nBytes;
    m_events.Writing(path, m_outcome.nWritten, count, m_outcome.nBytes, m_outcome.nWritten, count);
  }
  // The known folders' root pointers dangle from here on, so no entry may be staged afterwards.
  m_roots.clear();
}

void CStagedRestore::PlaceStagedFiles(std::uint64_t count) {
  std::uint64_t placed = count - m_staged.Size();  // the roots' files
  m_staged.Drain([&](Staged& staged) {
    const std::u16string path = PathOf(staged.strRelative);
    bool bPlaced = true;
    try {
      platform::CReplacingFile::PlaceStaged(m_folders, staged.strRelative, staged.file,
                                            platform::Durability::kDeferred);
      // A kept image has no temporary file, so it is not told as extracted.
      if (!staged.file.strTemporaryPath.empty()) TellExtracted(platform::FullPathOf(path));
    } catch (const platform::CFileException& failure) {
      // One file's failure drops that file alone; the rest of the list is still placed.
      platform::CReplacingFile::DropStaged(m_folders, staged.strRelative, staged.file);
      m_outcome.failed.push_back({path, Cause::kNotWritten, failure.OsError()});
      bPlaced = false;
    }
    m_events.Placed(path, staged.fate, bPlaced && staged.fate == EntryFate::kWrite);
    if (bPlaced) {
      // A kept image is not recorded, so ApplyTree leaves its attributes as they are.
      if (staged.fate == EntryFate::kWrite) m_placedFiles.push_back(HashOf(staged.strRelative));
      m_outcome.bTargetChanged = true;
      ++m_outcome.nWritten;
      m_outcome.nBytes += staged.nSize;
    }
    // Progress advances for failures too: if one of 10 files fails, `placed` ends at 10 and
    // nWritten at 9.
    m_events.Writing(path, m_outcome.nWritten, count, m_outcome.nBytes, ++placed, count);
  });
  std::ranges::sort(m_placedFiles);
}

bool CStagedRestore::WasPlaced(const std::u16string& relative) const {
  if (std::ranges::binary_search(m_placedFiles, HashOf(relative))) return true;
  // The hashes cover only files placed singly; one inside a root is recognised by its folder,
  // unless its own write failed.
  if (m_placedRoots.empty() || m_failedInRoots.contains(relative)) return false;
  // Tries each parent folder: for "a/b/x.txt" it looks up "a", then "a/b". The full path is not
  // tried, as a root is a folder.
  for (std::size_t end = 0; end < relative.size(); ++end) {
    if (IsSeparator(relative[end]) &&
        m_placedRoots.contains(KeyOf(std::u16string_view(relative.data(), end)))) {
      return true;
    }
  }
  return false;
}

void CStagedRestore::ApplyTree(const CSupplementReading& account, const NodeChoice& choose) {
  if (!m_options.choice.members.empty()) return;
  CTreeRestorer restorer(
      m_folders, DefaultTreeRestorePolicy(m_options.bNoSameOwner, m_options.bNoSamePermissions,
                                          !m_options.bApplyTimes));
  // The files on the workers, links and folders here, in the account's order.
  CAttributeBatches files(m_folders, std::min(m_options.nThreads, kAttributeWorkers));
  // Each failure carries its node's index, because those of the workers arrive only after those of
  // the links and folders.
  std::vector<std::pair<std::size_t, EntryFailure>> failures;
  std::size_t index = 0;
  account.ForEachRecord([&](NodeRecord&& read) {
    auto chosen = choose(std::move(read));
    if (!chosen) return;
    const NodeRecord& record = *chosen;
    const auto relative = EntryPathOf(record.strPath);
    if (record.type == NodeType::kFile) {
      if (relative && WasPlaced(*relative))
        files.Add(index, *relative, restorer.AttributesOf(record));
    } else if (const int error = ApplyNode(restorer, record)) {
      failures.emplace_back(index,
                            EntryFailure{NodePathOf(record.strPath), Cause::kNodeNotMade, error});
    }
    ++index;
  });
  for (const auto& failure : files.Finish()) {
    failures.emplace_back(failure.nIndex, EntryFailure{PathOf(failure.strRelative),
                                                       Cause::kNodeNotMade, failure.nOsError});
  }
  // Puts both kinds back in the account's order: a link's failure at index 5, noted first, ends up
  // behind a file's at index 2.
  std::ranges::stable_sort(failures, {}, &std::pair<std::size_t, EntryFailure>::first);
  for (auto& [at, failure] : failures) m_outcome.failed.push_back(std::move(failure));
  // Asked for once the links are made and the workers have finished; these failures carry no index
  // and follow the sorted ones.
  for (const auto& failure : restorer.FinishFolders()) {
    m_outcome.failed.push_back(
        {NodePathOf(failure.strPath), Cause::kNodeNotMade, failure.nOsError});
  }
}

std::u16string CStagedRestore::NodePathOf(const std::string& supplementPath) const {
  // A path that cannot be converted is named by the target folder itself.
  return PathOf(EntryPathOf(supplementPath).value_or(u""));
}

// A file's attributes only where this restore placed it; a link or folder
// where nothing is kept in its way.
int CStagedRestore::ApplyNode(CTreeRestorer& restorer, const NodeRecord& record) {
  const auto relative = EntryPathOf(record.strPath);
  // Returns 0 both for a node that is made and for one that is left; an unconvertible path is left
  // without a failure.
  if (!relative) return 0;
  // Looked at only where a keep option could leave what is there.
  const auto Kept = [&] {
    platform::FileStatus status;
    // Whatever is there counts as kept; even with bKeepNewer alone no times are compared.
    return (m_options.choice.bKeepOld || m_options.choice.bKeepNewer) &&
           platform::GetFileStatus(PathOf(*relative), status);
  };
  switch (record.type) {
    case NodeType::kFile: return 0;  // on the workers
    case NodeType::kHardLink: return WasPlaced(*relative) ? restorer.MakeHardLink(record) : 0;
    case NodeType::kSymbolicLink: return Kept() ? 0 : restorer.MakeSymbolicLink(record);
    case NodeType::kFolder: return Kept() ? 0 : restorer.MakeFolder(record);
  }
  return 0;
}

void CStagedRestore::Discard() noexcept {
  // After a completed Place there is nothing to drop. Otherwise the steps may run again, as when
  // the destructor follows a failed Place: the list and the roots are empty by then.
  if (m_bDone && m_staged.IsEmpty() && m_roots.empty()) return;
  try {
    m_staged.Drain([this](const Staged& staged) {
      platform::CReplacingFile::DropStaged(m_folders, staged.strRelative, staged.file);
    });
  } catch (...) {
    // What the list cannot give back stays until a later restore there
    // removes the names of a process that is gone.
  }
  for (const StagedRoot& root : m_roots) platform::DropStagedFolder(root.folder);
  m_roots.clear();
  // Comes after the staged files and folders are dropped, and only for a target created for this
  // restore in which nothing was placed.
  if (m_options.bTargetCreated && !m_outcome.bTargetChanged) platform::RemoveFolder(m_strTarget);
}

}  // namespace vorpa::tool
