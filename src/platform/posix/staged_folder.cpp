/*
 * Creates a folder under a temporary name beneath the held target folder and later renames it to
 * its final name, provided that is still free. Both steps resolve the parent through OpenParent
 * and act relative to the opened folder. Failures are returned with the system's error in osError
 * rather than thrown.
 */
#include "platform/staged_folder.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/path.h"
#include "platform/posix/beneath_folders.h"
#include "platform/posix/native_path.h"
#include "platform/posix/rename_if_free.h"
#include "platform/temporary_paths.h"
#include "platform/text.h"

namespace vorpa::platform {
std::optional<StagedFolder> CreateStagedFolder(CBeneathFolders& folders,
                                               const std::u16string& parent, int& osError) {
  auto& held = folders.GetHeld();
  // Only a taken name leads to another attempt with a name asked for anew; after 100 of them the
  // caller gets EEXIST.
  for (int attempt = 0; attempt < 100; ++attempt) {
    StagedFolder staged{StagedFolderName(parent), {}};
    staged.strTemporaryPath = FullPathOf(held.strFullTarget + staged.strRelative);
    posix::BeneathParent opened;
    if (!held.OpenParent(staged.strRelative, opened)) {
      osError = errno;
      return std::nullopt;
    }
    const auto create = [&] {
      return ::mkdirat(opened.folder.Get(), opened.strLeaf.c_str(), 0777) == 0;
    };
    if (CreateTemporaryPath(staged.strTemporaryPath, TemporaryKind::kFolder, create)) return staged;
    // This must still be the errno of mkdirat, so no call that could change it may come in
    // between.
    if (errno != EEXIST) {
      osError = errno;
      return std::nullopt;
    }
  }
  osError = EEXIST;
  return std::nullopt;
}

bool PlaceStagedFolder(CBeneathFolders& folders, const StagedFolder& staged,
                       const std::u16string& relative, int& osError) {
  auto& held = folders.GetHeld();
  posix::BeneathParent opened;
  const auto temporary = posix::ToNativePath(staged.strRelative);
  if (!temporary || !held.OpenParent(relative, opened)) {
    osError = temporary ? errno : ENOENT;
    return false;
  }
  // Only the last level is used, inside the folder opened for `relative`: the staged folder must
  // have the same parent as its final name.
  const std::size_t slash = temporary->rfind('/');
  const std::string leaf = slash == std::string::npos ? *temporary : temporary->substr(slash + 1);
  // Renamed or not, a removal on an interrupt meanwhile finds nothing wrong to remove.
  if (!posix::RenameIfFree(opened.folder.Get(), leaf, opened.strLeaf)) {
    osError = errno;
    return false;
  }
  // The rename is already done, so there is no action left to pass.
  FinishTemporaryPath(staged.strTemporaryPath, [] {});
  osError = 0;
  return true;
}

}  // namespace vorpa::platform
