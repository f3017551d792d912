// What both backends' staged folders share: their names, and dropping one.
#include "platform/staged_folder.h"

#include "platform/path.h"
#include "platform/temporary_name.h"
#include "platform/temporary_paths.h"

namespace vorpa::platform {

std::u16string StagedFolderName(const std::u16string& parent) {
  const std::u16string name = NewTemporaryName();
  return parent.empty() ? name : WithSeparator(parent) + name;
}

void DropStagedFolder(const StagedFolder& staged) noexcept {
  try {
    FinishTemporaryPath(staged.strTemporaryPath, [&] {
      backend::RemoveTemporaryPath(staged.strTemporaryPath, TemporaryKind::kFolder);
    });
  } catch (...) {
  }
}

}  // namespace vorpa::platform
