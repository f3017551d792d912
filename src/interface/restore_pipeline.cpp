#include "interface/restore_pipeline.h"

#include "codec/bzip2_codec.h"
#include "interface/image_rule.h"
#include "interface/pipeline_step.h"
#include "package/tar_archive.h"
#include "platform/dialog.h"
#include "platform/filesystem.h"
#include "platform/path.h"
#include "platform/system.h"
#include "progress/progress_dlg.h"

namespace vorpa {
namespace {

constexpr std::uint32_t kFailureTextPause = 1000;

std::u16string DropLastFour(const std::u16string& text) {
  return text.substr(0, text.size() > 4 ? text.size() - 4 : 0);
}

// One entry: skipped, extracted, or failed. A failure raised while the
// entry is looked for or written fails that entry alone.
bool RestoreEntry(const CTarEntry& entry, const std::u16string& target) {
  try {
    return IsImageAlreadyThere(entry, target) || entry.Extract(target, true);
  } catch (...) {
    return false;
  }
}

std::vector<std::u16string> ExtractAll(const CTarArchive& archive, const std::u16string& target) {
  std::vector<std::u16string> failed;
  for (int i = 0; i < archive.GetCount(); ++i) {
    const CTarEntry& entry = archive.GetAt(i);
    if (!RestoreEntry(entry, target)) {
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

// Steps 6 to 8 on the decompressed package.
std::int32_t LoadAndExtract(CProgressDlg& dialog, const std::u16string& package,
                            const std::u16string& target) {
  CTarArchive archive;
  if (RunStep(VORPA_STEP_3, [&] { return archive.LoadFromFile(package); })) return VORPA_STEP_3;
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

std::int32_t DecompressAndExtract(CProgressDlg& dialog, const std::u16string& archive,
                                  const std::u16string& target, const std::u16string& folder) {
  if (folder.empty()) return VORPA_STEP_2;
  if (RunStep(VORPA_STEP_2, [&] {
        CBZip2Codec codec(nullptr);
        return codec.Decompress(archive, folder);
      })) {
    // What the codec left stays, as after any failed decompression; a folder
    // it left empty goes.
    platform::RemoveFolder(folder);
    return VORPA_STEP_2;
  }
  // Where the codec wrote: the archive's file name less its last four.
  const std::u16string package = folder + DropLastFour(platform::FileNameOf(archive));
  const std::int32_t result = LoadAndExtract(dialog, package, target);
  platform::RemoveFile(package);
  platform::RemoveFolder(folder);
  return result;
}

}  // namespace

std::u16string FailedEntriesText(const std::vector<std::u16string>& names) {
  if (names.size() == 1) return u"Error: " + names.front();
  std::u16string count;
  for (char c : std::to_string(names.size())) count += static_cast<char16_t>(c);
  return u"File Write Error: " + count;
}

std::int32_t RestorePackage(const std::u16string& archive, const std::u16string& target) {
  // A folder of this restore's own: no other restore or user meets its files.
  const std::u16string folder = platform::CreatePrivateTempFolder();
  CProgressDlg dialog;
  dialog.Create();  // without a window the restore runs all the same
  const std::int32_t result = DecompressAndExtract(dialog, archive, target, folder);
  dialog.DestroyWindow();
  return result;
}

}  // namespace vorpa
