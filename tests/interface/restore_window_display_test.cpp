// What a user sees of failed entries: the restore's own window, caught
// during its one-second pause, shows exactly what a window with the
// failed-entry text shows. Skips itself without a display.
#include <gtest/gtest.h>

#include "package/package_bytes.h"
#include "pipeline_fixture.h"
#include "platform/dialog.h"
#include "platform/text.h"
#include "progress/progress_dlg.h"
#include "progress/progress_texts.h"
#include "progress/x11_probe.h"

namespace vorpa::test {
namespace {

using namespace std::chrono_literals;

class RestoreWindowTest : public PipelineTest {
 protected:
  void SetUp() override {
    PipelineTest::SetUp();
    if (!m_probe.IsOpen()) GTEST_SKIP() << "no display";
    std::filesystem::create_directory(Native("target"));
  }

  // Restores a package of "ok.txt" followed by `blocked` entries whose places
  // are taken by folders; returns the window as it was during the pause.
  CX11Probe::Image WindowDuringPause(const std::vector<std::u16string>& blocked) {
    std::vector<RecordBytes> records{FileRecord(u"ok.txt", "fine")};
    for (const auto& name : blocked) {
      std::filesystem::create_directory(Native("target/" + platform::Utf16ToUtf8Lossy(name)));
      records.push_back(FileRecord(name, "blocked"));
    }
    std::string bytes = kOwnHeader + Le32(static_cast<std::uint32_t>(records.size()));
    for (const auto& record : records) bytes += record.Bytes();
    WriteBytes(Native("day.pak"), bytes);
    EXPECT_EQ(Shell("bzip2 -9 '" + Native("day.pak").string() + "'"), 0);

    CX11Probe::Image seen;
    platform::CScopedSystemSeams capture({.beep = {},
                                          .pause =
                                              [&](std::uint32_t) {
                                                seen = m_probe.ReadImage(
                                                    m_probe.FindWindow("Backup / Restore"));
                                              },
                                          .messageBox = {}});
    EXPECT_EQ(Restore(Path("day.pak.bz2"), Path("target")), VORPA_STEP_4);
    return seen;
  }

  // A window of our own with the bar empty and `text`, as the restore leaves it.
  CX11Probe::Image Reference(std::u16string_view text) {
    CProgressDlg reference;
    EXPECT_TRUE(reference.Create());
    reference.SetPercent(0, false);
    reference.SetText(text, true);
    platform::UpdateWindow(reference.GetSafeHwnd());
    PumpFor(20ms);
    return m_probe.ReadImage(m_probe.FindWindow("Backup / Restore"));
  }

  CX11Probe m_probe;
};

TEST_F(RestoreWindowTest, OneFailedEntryIsNamed) {
  const auto seen = WindowDuringPause({u"a.txt"});
  ASSERT_GT(seen.width, 0) << "the window was there during the pause";
  EXPECT_EQ(seen.pixels, Reference(u"Error: a.txt").pixels);
  EXPECT_NE(seen.pixels, Reference(u"Error: b.txt").pixels) << "the text shows in the pixels";
}

TEST_F(RestoreWindowTest, ThreeFailedEntriesAreCounted) {
  const auto seen = WindowDuringPause({u"x1", u"x2", u"x3"});
  ASSERT_GT(seen.width, 0);
  EXPECT_EQ(seen.pixels, Reference(u"File Write Error: 3").pixels);
}

}  // namespace
}  // namespace vorpa::test
