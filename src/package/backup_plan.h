// What a streaming backup of a folder stores, decided before a byte of the
// package is written (its count comes first): every file the walk meets
// that can be stored, in walk order, and every one that cannot, with the
// reason. Names and statuses only, no contents: memory grows with the
// number of files, not with their bytes. Each file is looked at through a
// handle opened beneath the walked folder (no link followed, unless asked),
// and its status then is what its storing is checked against. Package
// layer.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "package/folder_walk.h"
#include "platform/beneath_folders.h"
#include "platform/filesystem.h"

namespace vorpa {

enum class LeftOutReason {
  kUnrepresentableName,  // not UTF-8, or holding a backslash
  kDanglingLink,         // where links are followed
  kTooLarge,             // 2 GiB or more: the format's size is a signed 32-bit number
  kNotReadable,          // nOsError says why
  kVanished,             // gone between listing and looking
  kReplaced,             // no longer a regular file (a link, a pipe) when looked at
  kFolderNotReadable,    // a sub-folder that cannot be listed, with all it holds
};

struct LeftOutFile {
  std::u16string strPath;
  LeftOutReason reason;
  int nOsError = 0;
};

// What the format cannot hold, passed over without failing the backup.
struct PassedOverCounts {
  std::uint64_t nLinks = 0;         // symbolic links (junctions), never followed
  std::uint64_t nFolderLoops = 0;   // links followed to a folder that holds them
  std::uint64_t nSpecialFiles = 0;  // pipes, sockets, devices
  std::uint64_t nFoldersNotEntered = 0;
  std::uint64_t nEmptyFolders = 0;
  std::uint64_t nOtherFileSystems = 0;  // folders kept empty: on another device
};

// A file the plan never holds, known by its device and number (FileStatus's)
// and, for a status that tells no number (Windows by path), by its full path.
struct KeptOutFile {
  std::uint64_t nDevice = 0;
  std::uint64_t nFileIndex = 0;
  std::u16string strFullPath;
  std::u16string strToldAs;  // the path GetFilesKeptOut names it by; empty: the walk's
};

struct PlannedFile {
  std::uint32_t nFolder;  // index into the plan's folders
  std::u16string strName;
  platform::FileStatus status;  // as the plan saw it, through the opened file
};

class CBackupPlan final : private CFolderWalk {
 public:
  // Relative paths (folder + name, backslashes) for which this is true are
  // left out silently, as if they did not exist, whatever they are: a
  // folder is not entered, and nothing the package cannot hold is counted.
  using Exclusion = std::function<bool(const std::u16string& relativePath)>;
  // Told after each planned file: the files and their bytes so far.
  using Found = std::function<void(std::uint64_t files, std::uint64_t bytes)>;

  // Walks `folder` as the collection's AddFolder does. False only when the
  // walk itself cannot run (two separators in a row, no memory).
  // With LinkRule::kFollow links are followed (as tar -h does): a link is
  // planned as what it leads to, a folder it leads to is entered.
  bool Make(const std::u16string& folder, bool bRecurse, Exclusion exclude = {}, Found found = {},
            platform::LinkRule links = platform::LinkRule::kNeverFollow);

  // Called before Make: these files (an archive being written, the one it
  // replaces) are never planned, whatever their names in the walk;
  // GetFilesKeptOut names those met.
  void KeepOut(std::vector<KeptOutFile> files) { m_keptOut = std::move(files); }
  // Called before Make: no sub-folder on another device is entered.
  void KeepToOneFileSystem() { CFolderWalk::KeepToOneFileSystem(); }

  // Takes these files (full paths, as PathOf gives them) out of the plan.
  void LeaveOut(const std::vector<std::u16string>& paths);

  const std::vector<PlannedFile>& GetFiles() const { return m_files; }
  // What the package cannot hold, for the tool's account of the tree: the
  // links passed over and every sub-folder entered (empty ones too), by
  // their paths below the folder (no final separator), in walk order.
  const std::vector<std::u16string>& GetLinks() const { return m_linkPaths; }
  const std::vector<std::u16string>& GetSubFolders() const { return m_subFolders; }
  const std::vector<LeftOutFile>& GetLeftOut() const { return m_leftOut; }
  const PassedOverCounts& GetPassedOver() const { return m_passedOver; }
  // Files kept out that the walk met, by their paths (or as told), in walk order.
  const std::vector<std::u16string>& GetFilesKeptOut() const { return m_filesKeptOut; }
  // The sizes of the planned files as the plan saw them, summed.
  std::uint64_t GetPlannedBytes() const { return m_nPlannedBytes; }
  // The folder's full path (ending with a separator) and its relative form.
  const std::u16string& FolderPathOf(const PlannedFile& file) const;
  const std::u16string& RelativeFolderOf(const PlannedFile& file) const;
  std::u16string PathOf(const PlannedFile& file) const;
  // The walked folder (ending with a separator), every file's path below
  // it, and whether links are followed on the way.
  const std::u16string& GetBaseFolder() const { return m_strBase; }
  std::u16string RelativePathOf(const PlannedFile& file) const;
  platform::LinkRule GetLinkRule() const { return m_links; }

  // What a listed path's failure says of it now: gone, or unreadable.
  static LeftOutFile Classify(const std::u16string& path, int osError);

 private:
  struct Folder {
    std::u16string strPath;
    std::u16string strRelative;
  };

  bool Skips(const std::u16string& relative, const std::u16string& name) const override;
  // Whether the file at `path`, whose status is `status`, is one kept out
  // (it is named then).
  bool IsKeptOut(const std::u16string& path, const platform::FileStatus& status);
  bool OnFile(const std::u16string& folder, const std::u16string& relative,
              const platform::FolderItem& item) override;
  void Plan(std::uint32_t folder, const std::u16string& name);
  bool OnPassedOver(const std::u16string& path, PassedOver why) override;
  bool OnFolder(const std::u16string& path, const std::u16string& relative) override;
  std::uint32_t FolderIndex(const std::u16string& folder, const std::u16string& relative);

  Exclusion m_exclude;
  std::vector<KeptOutFile> m_keptOut;
  std::vector<std::u16string> m_filesKeptOut;
  Found m_found;
  std::u16string m_strBase;
  platform::LinkRule m_links = platform::LinkRule::kNeverFollow;
  std::unique_ptr<platform::CBeneathFolders> m_pHeld;  // while the walk runs
  std::uint64_t m_nPlannedBytes = 0;
  std::vector<Folder> m_folders;
  std::vector<PlannedFile> m_files;
  std::vector<std::u16string> m_linkPaths;
  std::vector<std::u16string> m_subFolders;
  std::vector<LeftOutFile> m_leftOut;
  PassedOverCounts m_passedOver;
};

}  // namespace vorpa
