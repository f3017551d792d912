#include "tool/staged_restore.h"

#include <memory>

#include "package/extraction.h"
#include "package/image_rule.h"
#include "platform/filesystem.h"
#include "platform/name_case.h"
#include "platform/path.h"
#include "tool/failure_reason.h"
#include "tool/stored_times.h"
#include "tool/tree_restoring.h"
#include "tool/tree_survey.h"

namespace vorpa::tool {
namespace {

using Cause = EntryFailure::Cause;

constexpr std::size_t kCopyChunk = std::size_t{256} << 10;

bool IsSeparator(char16_t unit) { return unit == platform::kSeparator || unit == u'/'; }

}  // namespace

CStagedRestore::CStagedRestore(const std::u16string& target, const StreamingRestoreOptions& options,
                               IRestoreEvents& events, RestoreOutcome& outcome)
    : m_strTarget(target),
      m_options(options),
      m_events(events),
      m_outcome(outcome),
      m_folders(platform::WithSeparator(target)),
      m_selection(options.choice),
      m_placed(platform::FolderIgnoresCase(target)) {}

CStagedRestore::~CStagedRestore() { Discard(); }

std::u16string CStagedRestore::PathOf(const std::u16string& relative) const {
  return platform::WithSeparator(m_strTarget) + relative;
}

EntryFate CStagedRestore::DecideFate(const EntryRecord& head, const std::u16string& path) {
  return m_selection.FateOf(head, path);
}

// Remembers each level of `folder` that is not there yet, before the
// extraction creates it, so that a discarded restore removes exactly those.
// A level that is there may hold what a killed restore staged: that goes.
void CStagedRestore::NoteNewFolders(const std::u16string& folder) {
  for (std::size_t end = 0; end < folder.size(); ++end) {
    if (!IsSeparator(folder[end]) && end + 1 != folder.size()) continue;
    const std::size_t length = IsSeparator(folder[end]) ? end : end + 1;
    if (length == 0) continue;
    std::u16string level = folder.substr(0, length);
    if (m_knownFolders.contains(level)) continue;
    platform::FileStatus status;
    const std::u16string full = PathOf(level);
    if (!platform::GetFileStatus(full, status)) {
      m_createdFolders.push_back(full);
    } else if (status.bIsFolder) {
      platform::RemoveAbandonedTemporaryFiles(full);
    }
    m_knownFolders.insert(std::move(level));
  }
}

void CStagedRestore::Consumed(std::uint64_t consumed, std::uint64_t size) {
  m_events.Decompressing(consumed, size);
}

bool CStagedRestore::Stage(const EntryRecord& head, CPackageReader& reader) {
  if (m_knownFolders.empty()) {
    platform::RemoveAbandonedTemporaryFiles(m_strTarget);
    m_knownFolders.insert(u"");
  }
  const std::u16string relative = head.strFolder + head.strName;
  const std::u16string path = PathOf(relative);
  const EntryFate fate = DecideFate(head, path);
  if (fate != EntryFate::kWrite) {
    if (fate != EntryFate::kNotSelected) m_events.Placed(path, fate, false);
    return true;
  }
  if (!m_placed.Claim(head.strFolder, head.strName)) {
    m_outcome.failed.push_back({path, Cause::kSameFile});
    m_events.Placed(path, fate, false);
    return true;
  }
  const auto size = static_cast<std::uint64_t>(head.nSize > 0 ? head.nSize : 0);
  if (m_options.choice.bLeaveImages &&
      IsImageAlreadyThere(head.strName, head.strFolder, head.nSize, m_strTarget)) {
    m_staged.push_back({relative, {}, size, EntryFate::kKeptImage});
    return true;
  }
  const auto placed = PlacedPathOf(head.strName, head.strFolder);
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
  NoteNewFolders(head.strFolder);
  platform::StagedFile staged;
  int osError = 0;
  try {
    const ExtractRequest request{
        m_strTarget, head.strName, head.strFolder, true, platform::Durability::kDeferred,
        &m_folders,  &staged};
    const ExtractRefusal refusal = ExtractFile(
        request,
        [&](platform::CFile& file) {
          if (!m_pCopyBuffer) m_pCopyBuffer = std::make_unique_for_overwrite<char[]>(kCopyChunk);
          char* buffer = m_pCopyBuffer.get();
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
      m_outcome.failed.push_back({*placed == relative ? path : PathOf(*placed), cause, osError});
      m_events.Placed(path, fate, false);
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
  m_staged.push_back({*placed, std::move(staged), size});
  return true;
}

void CStagedRestore::Place() {
  m_bDone = true;
  // The staged files' bytes on disk before any takes its name; the names
  // after, with the second flush.
  if (!m_staged.empty() && !platform::FlushFileSystemOf(m_strTarget)) {
    m_outcome.status = RestoreStatus::kNotFlushed;
    m_bDone = false;
    Discard();
    return;
  }
  for (const std::u16string& member : m_selection.Unmatched()) {
    m_outcome.failed.push_back({member, Cause::kNotInArchive});
  }
  const std::uint64_t count = m_staged.size();
  while (!m_staged.empty()) {
    Staged& staged = m_staged.front();
    const std::u16string path = PathOf(staged.strRelative);
    bool bPlaced = true;
    try {
      platform::CReplacingFile::PlaceStaged(m_folders, staged.strRelative, staged.file,
                                            platform::Durability::kDeferred);
      if (!staged.file.strTemporaryPath.empty()) TellExtracted(platform::FullPathOf(path));
    } catch (const platform::CFileException& failure) {
      platform::CReplacingFile::DropStaged(m_folders, staged.strRelative, staged.file);
      m_outcome.failed.push_back({path, Cause::kNotWritten, failure.OsError()});
      bPlaced = false;
    }
    m_events.Placed(path, staged.fate, bPlaced && staged.fate == EntryFate::kWrite);
    if (bPlaced) {
      if (staged.fate == EntryFate::kWrite) m_placedFiles.insert(staged.strRelative);
      m_outcome.bTargetChanged = true;
      ++m_outcome.nWritten;
      m_outcome.nBytes += staged.nSize;
    }
    m_staged.pop_front();
    m_events.Writing(path, m_outcome.nWritten, count, m_outcome.nBytes, count - m_staged.size(),
                     count);
  }
  m_createdFolders.clear();  // they hold what was restored now
  if (m_outcome.bTargetChanged && !platform::FlushFileSystemOf(m_strTarget)) {
    m_outcome.status = RestoreStatus::kNotFlushed;
  }
}

void CStagedRestore::ApplyTree(const std::vector<NodeRecord>& records) {
  if (!m_options.choice.members.empty()) return;
  CTreeRestorer restorer(
      m_folders, DefaultTreeRestorePolicy(m_options.bNoSameOwner, m_options.bNoSamePermissions,
                                          !m_options.bApplyTimes));
  for (const NodeRecord& record : records) {
    if (const int error = ApplyNode(restorer, record)) {
      m_outcome.failed.push_back({NodePathOf(record.strPath), Cause::kNodeNotMade, error});
    }
  }
  for (const auto& failure : restorer.FinishFolders()) {
    m_outcome.failed.push_back(
        {NodePathOf(failure.strPath), Cause::kNodeNotMade, failure.nOsError});
  }
}

std::u16string CStagedRestore::NodePathOf(const std::string& supplementPath) const {
  return PathOf(EntryPathOf(supplementPath).value_or(u""));
}

// A file's attributes only where this restore placed it; a link or folder
// where nothing is kept in its way.
int CStagedRestore::ApplyNode(CTreeRestorer& restorer, const NodeRecord& record) {
  const auto relative = EntryPathOf(record.strPath);
  if (!relative) return 0;
  // Looked at only where a keep option could leave what is there.
  const auto Kept = [&] {
    platform::FileStatus status;
    return (m_options.choice.bKeepOld || m_options.choice.bKeepNewer) &&
           platform::GetFileStatus(PathOf(*relative), status);
  };
  switch (record.type) {
    case NodeType::kFile:
      return m_placedFiles.contains(*relative) ? restorer.ApplyToFile(record) : 0;
    case NodeType::kHardLink:
      return m_placedFiles.contains(*relative) ? restorer.MakeHardLink(record) : 0;
    case NodeType::kSymbolicLink: return Kept() ? 0 : restorer.MakeSymbolicLink(record);
    case NodeType::kFolder: return Kept() ? 0 : restorer.MakeFolder(record);
  }
  return 0;
}

void CStagedRestore::Discard() noexcept {
  if (m_bDone && m_staged.empty()) return;
  for (const Staged& staged : m_staged) {
    platform::CReplacingFile::DropStaged(m_folders, staged.strRelative, staged.file);
  }
  m_staged.clear();
  // Children before their parents; a folder someone filled meanwhile stays.
  for (auto folder = m_createdFolders.rbegin(); folder != m_createdFolders.rend(); ++folder) {
    platform::RemoveFolder(*folder);
  }
  m_createdFolders.clear();
  if (m_options.bTargetCreated && !m_outcome.bTargetChanged) platform::RemoveFolder(m_strTarget);
}

}  // namespace vorpa::tool
