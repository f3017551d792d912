/*
 * Turns an entry's name and folder into a checked relative path, then has a callback write the
 * contents into a replacing file opened beneath the target. ExtractFile keeps the order: path
 * check, folders, creation, contents, then either staging for the caller or a commit followed by
 * the notification. Refusals are returned before any contents are written; later failures travel
 * as exceptions.
 */
#include "package/extraction.h"

#include "notify/notifications.h"
#include "notify/registry.h"
#include "package/placement.h"
#include "platform/filesystem.h"
#include "platform/path.h"

namespace vorpa {

std::optional<std::u16string> PlacedPathOf(const std::u16string& name,
                                           const std::u16string& folder) {
  if (CheckPlacement(name, folder, platform::ColonIsPathSyntax()) != Placement::kInside) {
    return std::nullopt;
  }
  // Folder "a" and name "b.txt" are joined with one separator between them; an empty folder adds
  // none, so the path stays relative.
  std::u16string relative = (folder.empty() ? folder : platform::WithSeparator(folder)) + name;
  if (!platform::CanNameBeneath(relative)) return std::nullopt;
  return relative;
}

// Meant for a pair PlacedPathOf has refused: no branch returns kNone, so an acceptable pair would
// be reported as kNotCreated.
ExtractRefusal RefusalOf(const std::u16string& name, const std::u16string& folder, int* pOsError) {
  if (CheckPlacement(name, folder, platform::ColonIsPathSyntax()) != Placement::kInside) {
    return ExtractRefusal::kOutside;
  }
  const std::u16string relative = folder + name;
  if (platform::HasTooLongLevel(relative)) return ExtractRefusal::kNameTooLong;
  // Inside by its spelling, but no name this system can give a file.
  if (pOsError) {
    *pOsError = platform::WhyNoNameBeneath(
        (folder.empty() ? folder : platform::WithSeparator(folder)) + name);
  }
  return ExtractRefusal::kNotCreated;
}

void TellExtracted(const std::u16string& fullPath) {
  NotifyListeners(WM_TAR_FILE_EXTRACTED, reinterpret_cast<platform::WParam>(fullPath.c_str()), 0);
}

void CreateFoldersBeneath(const std::u16string& base, const std::u16string& folder) {
  platform::CBeneathFolders(base).CreateFolders(folder);
}

ExtractRefusal ExtractFile(const ExtractRequest& request, const ContentsWriter& write,
                           int& osError) {
  // Cleared first because RefusalOf sets no number for kOutside and kNameTooLong, and the caller
  // must not see an old one.
  osError = 0;
  const auto relative = PlacedPathOf(request.name, request.folder);
  if (!relative) return RefusalOf(request.name, request.folder, &osError);
  // Filled only when the caller holds no folders. It is declared at function level so that the
  // reference below stays valid through the write and the commit.
  std::optional<platform::CBeneathFolders> own;
  platform::CBeneathFolders& folders =
      request.pFolders ? *request.pFolders : own.emplace(platform::WithSeparator(request.target));
  if (request.bCreateFolders) folders.CreateFolders(request.folder);

  platform::CReplacingFile file;
  if (request.bInStagedFolder) file.WriteInPlaceWhereFree();
  if (!file.CreateBeneath(folders, *relative, platform::ShareMode::kReadWrite)) {
    osError = file.LastOpenError();
    return ExtractRefusal::kNotCreated;
  }
  if (request.pStaged) file.DropWhenAbandoned();  // nothing partial under a final name
  write(file.GetFile());
  if (request.pStaged) {
    *request.pStaged = file.Stage(request.durability);
    return ExtractRefusal::kNone;
  }
  file.Commit(request.durability);
  if (!request.bInStagedFolder) TellExtracted(file.GetFilePath());
  return ExtractRefusal::kNone;
}

}  // namespace vorpa
