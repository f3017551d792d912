#include "interface/restore_pipeline.h"

#include "interface/pipeline_step.h"
#include "interface/temporary_package.h"
#include "package/image_rule.h"
#include "package/placed_paths.h"
#include "package/tar_archive.h"
#include "platform/beneath_folders.h"
#include "platform/dialog.h"
#include "platform/name_case.h"
#include "platform/path.h"
#include "platform/system.h"
#include "progress/progress_dlg.h"

namespace vorpa {
namespace {

constexpr std::uint32_t kFailureTextPause = 1000;

// One entry: skipped, extracted, or failed. A failure raised while the
// entry is looked for or written fails that entry alone.
bool RestoreEntry(const CTarEntry& entry, platform::CBeneathFolders& target) {
  try {
    return IsImageAlreadyThere(entry, target.GetTarget()) || entry.Extract(target, true);
  } catch (...) {
    return false;
  }
}

std::vector<std::u16string> ExtractAll(const CTarArchive& archive, const std::u16string& target) {
  std::vector<std::u16string> failed;
  // The target is opened once; each entry's folders are resolved beneath it.
  platform::CBeneathFolders folders(platform::WithSeparator(target));
  CPlacedPaths placed(platform::FolderIgnoresCase(target));
  for (int i = 0; i < archive.GetCount(); ++i) {
    const CTarEntry& entry = archive.GetAt(i);
    if (!placed.Claim(entry.GetFolder(), entry.GetName()) || !RestoreEntry(entry, folders)) {
      failed.push_back(entry.GetName());
      platform::ErrorBeep();
    }
  }
  return failed;
}

void ShowFailures(CProgressDlg& dialog, const std::vector<std::u16string>& failed) {
  dialog.SetText(FailedEntriesText(failed), true);
  platform::UpdateWindow(dialog.GetSafeHwnd());
  platform::Pause(kFailureTextPause);
}

// Loads the decompressed package, extracts every entry, and shows which
// failed.
std::int32_t LoadAndExtract(CProgressDlg& dialog, const CTemporaryPackage& package,
                            const std::u16string& target) {
  CTarArchive archive;
  if (RunStep(VORPA_STEP_3, [&] { return package.LoadInto(archive); })) return VORPA_STEP_3;
  std::vector<std::u16string> failed;
  try {
    failed = ExtractAll(archive, target);
  } catch (...) {
    return VORPA_STEP_4;  // the list itself could not grow
  }
  if (failed.empty()) return VORPA_OK;
  try {
    ShowFailures(dialog, failed);
  } catch (...) {
  }
  return VORPA_STEP_4;
}

// The package goes with its private folder whatever happens: what a failed
// decompression wrote of it is of no use to anyone.
std::int32_t DecompressAndExtract(CProgressDlg& dialog, const std::u16string& archive,
                                  const std::u16string& target) {
  CTemporaryPackage package;
  if (!package.HasFolder()) return VORPA_STEP_2;
  if (RunStep(VORPA_STEP_2, [&] { return package.Decompress(archive); })) return VORPA_STEP_2;
  return LoadAndExtract(dialog, package, target);
}

}  // namespace

std::u16string FailedEntriesText(const std::vector<std::u16string>& names) {
  if (names.size() == 1) return u"Error: " + names.front();
  std::u16string count;
  for (char c : std::to_string(names.size())) count += static_cast<char16_t>(c);
  return u"File Write Error: " + count;
}

std::int32_t RestorePackage(const std::u16string& archive, const std::u16string& target) {
  CProgressDlg dialog;
  dialog.Create();  // without a window the restore runs all the same
  const std::int32_t result = DecompressAndExtract(dialog, archive, target);
  dialog.DestroyWindow();
  return result;
}

}  // namespace vorpa
