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
  std::u16string relative = (folder.empty() ? folder : platform::WithSeparator(folder)) + name;
  if (!platform::CanNameBeneath(relative)) return std::nullopt;
  return relative;
}

void CreateFoldersBeneath(const std::u16string& base, const std::u16string& folder) {
  platform::CBeneathFolders(base).CreateFolders(folder);
}

ExtractRefusal ExtractFile(const ExtractRequest& request, const ContentsWriter& write,
                           int& osError) {
  osError = 0;
  const auto relative = PlacedPathOf(request.name, request.folder);
  if (!relative) {
    if (CheckPlacement(request.name, request.folder, platform::ColonIsPathSyntax()) !=
        Placement::kInside) {
      return ExtractRefusal::kOutside;
    }
    // Inside by its spelling, but no name this system can give a file.
    osError = platform::WhyNoNameBeneath(
        (request.folder.empty() ? request.folder : platform::WithSeparator(request.folder)) +
        request.name);
    return ExtractRefusal::kNotCreated;
  }
  std::optional<platform::CBeneathFolders> own;
  platform::CBeneathFolders& folders =
      request.pFolders ? *request.pFolders : own.emplace(platform::WithSeparator(request.target));
  if (request.bCreateFolders) folders.CreateFolders(request.folder);

  platform::CReplacingFile file;
  if (!file.CreateBeneath(folders, *relative, platform::ShareMode::kReadWrite)) {
    osError = file.LastOpenError();
    return ExtractRefusal::kNotCreated;
  }
  write(file.GetFile());
  file.Commit(request.durability);
  const std::u16string& written = file.GetFilePath();
  NotifyListeners(WM_TAR_FILE_EXTRACTED, reinterpret_cast<platform::WParam>(written.c_str()), 0);
  return ExtractRefusal::kNone;
}

}  // namespace vorpa
