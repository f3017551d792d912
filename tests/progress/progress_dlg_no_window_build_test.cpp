// A build without a window (VORPA_WINDOW=OFF): even with a display there,
// the progress dialog is never created and the desktop has no rectangle,
// so every pipeline runs as it does without a display.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/dialog.h"
#include "progress/progress_dlg.h"

namespace vorpa {
namespace {

TEST(NoWindowBuild, NoDialogEvenWithADisplay) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "no display to ignore (run under with-xvfb.sh)";

  CProgressDlg dlg;
  EXPECT_FALSE(dlg.Create());
  EXPECT_EQ(dlg.GetSafeHwnd(), nullptr);

  const platform::WindowHandle desktop = platform::GetDesktopWindow();
  EXPECT_TRUE(platform::IsWindow(desktop));
  platform::Rect rect{};
  EXPECT_FALSE(platform::GetWindowRect(desktop, rect));
}

}  // namespace
}  // namespace vorpa
