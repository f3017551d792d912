// A new folder that a restore fills before it takes its name: made under a
// temporary name beside its final one (beneath the held target, no link
// followed), on the list of live temporary paths, and renamed in one step
// only where its final name is still free. What lies inside it takes its
// final names at once: nobody sees them until the folder is placed, and a
// dropped folder goes with all it holds.
#pragma once

#include <optional>
#include <string>

#include "platform/beneath_folders.h"

namespace vorpa::platform {

struct StagedFolder {
  std::u16string strRelative;       // its temporary name beneath the target
  std::u16string strTemporaryPath;  // its full path, as the live list holds it
};

// Makes a staged folder inside the existing relative folder `parent` (empty:
// the target itself). nullopt with `osError` when none can be made there.
std::optional<StagedFolder> CreateStagedFolder(CBeneathFolders& folders,
                                               const std::u16string& parent, int& osError);

// Renames the staged folder to `relative` (in the same parent) only while
// that name is free. False with `osError` (EEXIST, ERROR_ALREADY_EXISTS for
// a taken name), the staged folder left as it was.
bool PlaceStagedFolder(CBeneathFolders& folders, const StagedFolder& staged,
                       const std::u16string& relative, int& osError);

// A new temporary name inside the relative folder `parent`.
std::u16string StagedFolderName(const std::u16string& parent);

// Removes the staged folder and all it holds. Raises nothing.
void DropStagedFolder(const StagedFolder& staged) noexcept;

}  // namespace vorpa::platform
