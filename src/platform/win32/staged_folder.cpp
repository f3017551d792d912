/*
 * Makes a folder under a temporary name beneath the target folder, then moves it to its final name
 * once the caller has filled it. CreateStagedFolder hands back the StagedFolder that
 * PlaceStagedFolder needs, and both resolve their relative names against the target again.
 */
#include "platform/staged_folder.h"

#include "platform/path.h"
#include "platform/temporary_paths.h"
#include "platform/win32/beneath.h"
#include "platform/win32/win32_api.h"

namespace vorpa::platform {
std::optional<StagedFolder> CreateStagedFolder(CBeneathFolders& folders,
                                               const std::u16string& parent, int& osError) {
  // Only a name already taken leads to another round with a new name; any other error ends the
  // search at once.
  for (int attempt = 0; attempt < 100; ++attempt) {
    StagedFolder staged{StagedFolderName(parent), {}};
    std::wstring native;
    if (!win32::ResolveBeneath(folders.GetTarget(), staged.strRelative, native)) {
      osError = ERROR_ACCESS_DENIED;
      return std::nullopt;
    }
    staged.strTemporaryPath = FullPathOf(win32::FromNative(native.c_str()));
    DWORD error = 0;
    const auto create = [&] {
      if (::CreateDirectoryW(native.c_str(), nullptr)) return true;
      // Read at once, inside the callback, before later calls can overwrite the thread's last
      // error.
      error = ::GetLastError();
      return false;
    };
    if (CreateTemporaryPath(staged.strTemporaryPath, TemporaryKind::kFolder, create)) return staged;
    if (error != ERROR_ALREADY_EXISTS) {
      osError = static_cast<int>(error);
      return std::nullopt;
    }
  }
  osError = ERROR_ALREADY_EXISTS;
  return std::nullopt;
}

bool PlaceStagedFolder(CBeneathFolders& folders, const StagedFolder& staged,
                       const std::u16string& relative, int& osError) {
  std::wstring from;
  std::wstring to;
  if (!win32::ResolveBeneath(folders.GetTarget(), staged.strRelative, from) ||
      !win32::ResolveBeneath(folders.GetTarget(), relative, to)) {
    osError = ERROR_ACCESS_DENIED;
    return false;
  }
  // No replacing flag: a taken name refuses the move, a folder included.
  if (!::MoveFileExW(from.c_str(), to.c_str(), 0)) {
    osError = static_cast<int>(::GetLastError());
    return false;
  }
  // The move has already happened, so the action is empty and the path merely leaves the live
  // list. A failed move returns earlier and keeps it listed.
  FinishTemporaryPath(staged.strTemporaryPath, [] {});
  osError = 0;
  return true;
}

}  // namespace vorpa::platform
