#include "interface/backup_pipeline.h"

#include <utility>

#include "codec/bzip2_codec.h"
#include "interface/pipeline_step.h"
#include "package/tar_archive.h"
#include "platform/filesystem.h"
#include "platform/path.h"
#include "progress/progress_dlg.h"

namespace vorpa {
namespace {

constexpr std::int32_t kBlockSize = 9;

// The folder part of `target`, where the package and the archive are
// written; empty for the current folder.
std::u16string FolderOf(const std::u16string& target) {
  return target.substr(0, target.size() - platform::FileNameOf(target).size());
}

// The intermediate package has a temporary name of its own beside the
// archive: a user's file named like the target with ".pak" is never
// touched. It goes after every step that wrote it.
class CIntermediatePackage {
 public:
  ~CIntermediatePackage() {
    if (!m_strPath.empty()) platform::RemoveTemporaryFile(m_strPath);
  }
  bool Save(CTarArchive& archive, const std::u16string& folder) {
    m_strPath = platform::ReserveTemporaryFile(folder);
    return !m_strPath.empty() && archive.SaveToFile(m_strPath);
  }
  bool Remove() { return platform::RemoveTemporaryFile(std::exchange(m_strPath, {})); }
  const std::u16string& GetPath() const { return m_strPath; }

 private:
  std::u16string m_strPath;
};

// Walks the folder into the collection, saves it as the package, compresses
// that into the archive and removes it; the collection lives until the
// export returns.
std::int32_t PackAndCompress(CTarArchive& archive, const std::u16string& folder,
                             const std::u16string& target, bool bRecurse) {
  if (auto r = RunStep(VORPA_STEP_2, [&] { return archive.AddFolder(folder, bRecurse, 0); })) {
    return r;
  }
  CIntermediatePackage package;
  if (auto r = RunStep(VORPA_STEP_3, [&] { return package.Save(archive, FolderOf(target)); })) {
    return r;
  }
  if (auto r = RunStep(VORPA_STEP_4, [&] {
        CBZip2Codec codec(nullptr);
        return codec.Compress(package.GetPath(), target + u".pak.bz2", kBlockSize);
      })) {
    return r;
  }
  return RunStep(VORPA_STEP_5, [&] { return package.Remove(); });
}

}  // namespace

std::int32_t BackUpFolder(std::u16string folder, const std::u16string& target, bool bRecurse) {
  // A final slash does not count: the walk then meets two separators.
  folder = platform::WithSeparator(folder);
  CProgressDlg dialog;
  dialog.Create();  // without a window the backup runs all the same
  CTarArchive archive;
  const std::int32_t result = PackAndCompress(archive, folder, target, bRecurse);
  dialog.DestroyWindow();
  return result;
}

}  // namespace vorpa
