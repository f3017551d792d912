#include "interface/backup_pipeline.h"

#include "codec/bzip2_codec.h"
#include "interface/pipeline_step.h"
#include "package/tar_archive.h"
#include "platform/filesystem.h"
#include "platform/path.h"
#include "progress/progress_dlg.h"

namespace vorpa {
namespace {

constexpr std::int32_t kBlockSize = 9;

// Walks the folder into the collection, saves it as the package, compresses
// that and removes it; the collection lives until the export returns.
std::int32_t PackAndCompress(CTarArchive& archive, const std::u16string& folder,
                             const std::u16string& package, bool bRecurse) {
  if (auto r = RunStep(VORPA_STEP_2, [&] { return archive.AddFolder(folder, bRecurse, 0); })) {
    return r;
  }
  if (auto r = RunStep(VORPA_STEP_3, [&] { return archive.SaveToFile(package); })) return r;
  if (auto r = RunStep(VORPA_STEP_4, [&] {
        CBZip2Codec codec(nullptr);
        return codec.Compress(package, std::nullopt, kBlockSize);
      })) {
    return r;
  }
  return RunStep(VORPA_STEP_5, [&] { return platform::RemoveFile(package); });
}

}  // namespace

std::int32_t BackUpFolder(std::u16string folder, const std::u16string& target, bool bRecurse) {
  // A final slash does not count: the walk then meets two separators.
  folder = platform::WithSeparator(folder);
  CProgressDlg dialog;
  dialog.Create();  // without a window the backup runs all the same
  CTarArchive archive;
  const std::int32_t result = PackAndCompress(archive, folder, target + u".pak", bRecurse);
  dialog.DestroyWindow();
  return result;
}

}  // namespace vorpa
