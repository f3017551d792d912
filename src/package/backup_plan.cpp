/*
 * Walks a folder and builds the list of files to back up, with their sizes, and a separate list of
 * what was left out and why. Make holds the base folder open and starts the walk, whose callbacks
 * sort what it meets: OnFile probes a file through Plan, OnPassedOver records or counts the rest,
 * and OnFolder notes subfolders. Planned files refer to their folder by index into m_folders, from
 * which the path methods rebuild full and relative paths.
 */
#include "package/backup_plan.h"

#include <algorithm>
#include <cerrno>

#include "package/tar_entry.h"
#include "platform/file.h"
#include "platform/name_case.h"
#include "platform/path.h"

namespace vorpa {
namespace {

// The platform reports a missing file with ENOENT on POSIX and
// ERROR_FILE_NOT_FOUND / ERROR_PATH_NOT_FOUND (2, 3) on Windows.
bool MeansGone(int osError) { return osError == ENOENT || osError == 2 || osError == 3; }

}  // namespace

bool CBackupPlan::Make(const std::u16string& folder, bool bRecurse, Exclusion exclude, Found found,
                       platform::LinkRule links) {
  m_exclude = std::move(exclude);
  m_found = std::move(found);
  m_strBase = FolderForm(folder);
  m_links = links;
  // Plan opens files beneath this object, so it must exist before the walk starts; it is released
  // as soon as the walk ends.
  m_pHeld = std::make_unique<platform::CBeneathFolders>(m_strBase);
  const bool bWalked = Walk(folder, m_strBase, bRecurse, links);
  m_pHeld.reset();
  return bWalked;
}

void CBackupPlan::LeaveOut(const std::vector<std::u16string>& paths) {
  std::erase_if(m_files, [&](const PlannedFile& file) {
    if (std::find(paths.begin(), paths.end(), PathOf(file)) == paths.end()) return false;
    // The byte total must shrink with the list. m_folders stays untouched, because the remaining
    // files still refer to it by index.
    m_nPlannedBytes -= file.status.nSize;
    return true;
  });
}

std::u16string CBackupPlan::RelativePathOf(const PlannedFile& file) const {
  return RelativeFolderOf(file) + file.strName;
}

const std::u16string& CBackupPlan::FolderPathOf(const PlannedFile& file) const {
  return m_folders[file.nFolder].strPath;
}

const std::u16string& CBackupPlan::RelativeFolderOf(const PlannedFile& file) const {
  return m_folders[file.nFolder].strRelative;
}

std::u16string CBackupPlan::PathOf(const PlannedFile& file) const {
  return FolderPathOf(file) + file.strName;
}

LeftOutFile CBackupPlan::Classify(const std::u16string& path, int osError) {
  if (MeansGone(osError)) return {path, LeftOutReason::kVanished, osError};
  return {path, LeftOutReason::kNotReadable, osError};
}

bool CBackupPlan::Skips(const std::u16string& relative, const std::u16string& name) const {
  return m_exclude && m_exclude(relative + name);
}

bool CBackupPlan::IsKeptOut(const std::u16string& path, const platform::FileStatus& status) {
  if (m_keptOut.empty()) return false;
  // Where either status tells no number (Windows by path) the full path
  // tells, compared as Windows compares names: in any case.
  // Spelled only then: most walks never need it.
  std::u16string spelled;
  const auto kept = std::find_if(m_keptOut.begin(), m_keptOut.end(), [&](const KeptOutFile& file) {
    // When both sides have a file number, number and device alone decide, so another path to the
    // same file still matches. Zero means no number is known, and the comparison falls back to the
    // path.
    if (file.nFileIndex != 0 && status.nFileIndex != 0) {
      return file.nFileIndex == status.nFileIndex && file.nDevice == status.nDevice;
    }
    if (file.strFullPath.empty()) return false;
    if (spelled.empty()) spelled = platform::UpperCaseName(platform::FullPathOf(path));
    return platform::UpperCaseName(file.strFullPath) == spelled;
  });
  if (kept == m_keptOut.end()) return false;
  // The match is recorded under the name the kept-out file asks to be told as, or under the walked
  // path when it gives none.
  m_filesKeptOut.push_back(kept->strToldAs.empty() ? path : kept->strToldAs);
  return true;
}

bool CBackupPlan::OnFile(const std::u16string& folder, const std::u16string& relative,
                         const platform::FolderItem& item) {
  Plan(FolderIndex(folder, relative), item.strName);
  return true;
}

// Looked at now, so that the package's count holds only files that can be
// read; the backup opens each again when it stores it, and checks that it
// is still this very file.
void CBackupPlan::Plan(std::uint32_t folder, const std::u16string& name) {
  const std::u16string path = m_folders[folder].strPath + name;
  platform::CFile probe;
  if (!probe.OpenBeneathForReading(*m_pHeld, m_folders[folder].strRelative + name,
                                   platform::ShareMode::kReadWrite, m_links)) {
    // The archive being written keeps readers out; its status by path
    // still tells it.
    platform::FileStatus status;
    // This check comes before the failure is recorded, so a kept-out file that cannot be opened is
    // not also listed as left out.
    if (!m_keptOut.empty() && platform::GetFileStatus(path, status) && IsKeptOut(path, status)) {
      return;
    }
    if (probe.LastOpenMetNoFile()) {
      m_leftOut.push_back({path, LeftOutReason::kReplaced});
    } else {
      m_leftOut.push_back(Classify(path, probe.LastOpenError()));
    }
    return;
  }
  platform::FileStatus status;
  if (!probe.GetStatus(status)) {
    m_leftOut.push_back({path, LeftOutReason::kVanished});
    return;
  }
  // Status comes from the open probe, not from the path, so it describes the file that was really
  // opened. Kept-out files leave before the size test and never count as too large.
  if (IsKeptOut(path, status)) return;
  // A file of exactly kSizeLimit bytes is already left out.
  if (status.nSize >= CTarEntry::kSizeLimit) {
    m_leftOut.push_back({path, LeftOutReason::kTooLarge});
    return;
  }
  m_files.push_back({folder, name, status});
  m_nPlannedBytes += status.nSize;
  // Called after both totals are updated, so the callback's figures include this file.
  if (m_found) m_found(m_files.size(), m_nPlannedBytes);
}

bool CBackupPlan::OnPassedOver(const std::u16string& path, PassedOver why) {
  switch (why) {
    case PassedOver::kUnrepresentableName:
      m_leftOut.push_back({path, LeftOutReason::kUnrepresentableName});
      break;
    case PassedOver::kLink:
      ++m_passedOver.nLinks;
      // Links are kept relative to the base: with base /data/ the path /data/x/l becomes x/l. A
      // path that does not start with the base is kept whole.
      m_linkPaths.push_back(path.starts_with(m_strBase) ? path.substr(m_strBase.size()) : path);
      break;
    case PassedOver::kDanglingLink:
      m_leftOut.push_back({path, LeftOutReason::kDanglingLink});
      break;
    case PassedOver::kFolderLoop: ++m_passedOver.nFolderLoops; break;
    case PassedOver::kSpecialFile: ++m_passedOver.nSpecialFiles; break;
    case PassedOver::kFolderNotEntered: ++m_passedOver.nFoldersNotEntered; break;
    case PassedOver::kEmptyFolder: ++m_passedOver.nEmptyFolders; break;
    case PassedOver::kOtherFileSystem: ++m_passedOver.nOtherFileSystems; break;
    case PassedOver::kUnreadableFolder:
      m_leftOut.push_back({path, LeftOutReason::kFolderNotReadable});
      break;
  }
  return true;
}

bool CBackupPlan::OnFolder(const std::u16string&, const std::u16string& relative) {
  // Drops the last character, the closing separator: "a/b/" is stored as "a/b".
  m_subFolders.push_back(relative.substr(0, relative.size() - 1));
  return true;
}

std::uint32_t CBackupPlan::FolderIndex(const std::u16string& folder,
                                       const std::u16string& relative) {
  // Only the last entry is compared, so consecutive files of one folder share an index. If the
  // walk comes back to a folder after another one, it gets a second entry with the same path, and
  // both indexes resolve alike. Entries must not be removed or reordered, since planned files hold
  // their positions.
  if (m_folders.empty() || m_folders.back().strPath != folder) {
    m_folders.push_back({folder, relative});
  }
  return static_cast<std::uint32_t>(m_folders.size() - 1);
}

}  // namespace vorpa
