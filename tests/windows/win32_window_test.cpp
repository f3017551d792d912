// The progress window as Win32 shows it: a real dialog, read back from its
// device context pixel by pixel. Without a display every case skips.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "notify/notifications.h"
#include "notify/registry.h"
#include "progress/progress_dlg.h"
#include "progress/progress_paint.h"

namespace vorpa {
namespace {

// Puts a live CProgressDlg on the desktop and checks it from outside, through window calls and the
// colours of its client pixels. The fixture creates the dialog before each of its cases and keeps
// the raw handle beside it. Painting cases set text and percentage, force the repaint, then read
// pixels back; the notification cases send through NotifyListeners and read the percentage from
// the dialog. The last case stands outside the fixture, because it needs Create to fail, which the
// fixture would turn into a skip.
HWND Native(platform::WindowHandle hWnd) { return reinterpret_cast<HWND>(hWnd); }

// Client pixels through the window's own device context.
class CWindowPixels {
 public:
  explicit CWindowPixels(HWND hWnd) : m_hWnd(hWnd), m_hDC(::GetDC(hWnd)) {}
  ~CWindowPixels() { ::ReleaseDC(m_hWnd, m_hDC); }
  // GetPixel answers CLR_INVALID for a point outside the clipping region, so coordinates must stay
  // within the visible client area.
  platform::ColorRef At(int x, int y) const { return ::GetPixel(m_hDC, x, y); }

 private:
  HWND m_hWnd;
  HDC m_hDC;
};

class ProgressWindowOnWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running, so no case sees the null hWnd.
    if (!dialog.Create()) GTEST_SKIP() << "no display: the window cannot be created";
    hWnd = Native(dialog.GetSafeHwnd());
  }
  // UpdateWindow sends WM_PAINT directly when a region is pending, so the pixels can be read on
  // return without pumping messages.
  void Paint(int percent, const std::u16string& text) {
    dialog.SetText(text, false);
    dialog.SetPercent(percent, true);
    ::UpdateWindow(hWnd);
  }
  RECT Client() const {
    RECT client{};
    ::GetClientRect(hWnd, &client);
    return client;
  }
  CProgressDlg dialog;
  HWND hWnd = nullptr;
};

TEST_F(ProgressWindowOnWindows, IsACaptionedCentredDialogOf300By45) {
  wchar_t caption[64] = {};
  ::GetWindowTextW(hWnd, caption, 64);
  EXPECT_EQ(std::wstring(caption), L"Backup / Restore");
  EXPECT_TRUE(::IsWindowVisible(hWnd));
  RECT window{}, desktop{};
  ::GetWindowRect(hWnd, &window);
  ::GetWindowRect(::GetDesktopWindow(), &desktop);
  EXPECT_EQ(window.right - window.left, 300);
  EXPECT_EQ(window.bottom - window.top, 45);
  // Each sum is twice a centre, which avoids halves: a 45-high window at top 361 on a 768-high
  // desktop gives 361 + 406 = 767 against 768, within the 1 allowed.
  EXPECT_LE(std::abs((window.left + window.right) - (desktop.left + desktop.right)), 1);
  EXPECT_LE(std::abs((window.top + window.bottom) - (desktop.top + desktop.bottom)), 1);
  wchar_t className[16] = {};
  ::GetClassNameW(hWnd, className, 16);
  EXPECT_EQ(std::wstring(className), L"#32770") << "the system's dialog class";
  EXPECT_EQ(::GetParent(hWnd), nullptr) << "top-level, on the desktop";
}

TEST_F(ProgressWindowOnWindows, PaintsBackgroundAndTheBarAtEachPercentage) {
  const RECT client = Client();
  const int w = 300 - 2 * ::GetSystemMetrics(SM_CXDLGFRAME);
  for (int percent : {0, 28, 50, 100}) {
    Paint(percent, u"");
    const CWindowPixels pixels(hWnd);
    // The bar starts at column 1, so its width is also its last column: a width of 82 fills
    // columns 1 to 82, and 83 is background again.
    const int bar = ProgressBarWidth(w, percent);
    const int y = client.bottom / 2;
    EXPECT_EQ(pixels.At(0, y), kProgressBackground) << percent << "%: the frame column";
    if (bar > 0) {
      EXPECT_EQ(pixels.At(1, y), kProgressBar) << percent << "%";
      EXPECT_EQ(pixels.At(bar, y), kProgressBar) << percent << "%: last bar column";
    }
    EXPECT_EQ(pixels.At(bar + 1, y), kProgressBackground) << percent << "%: first after the bar";
  }
}

TEST_F(ProgressWindowOnWindows, DrawsItsTextInWhite) {
  Paint(0, u"Die Datei x wurde hinzugefügt.");
  const CWindowPixels pixels(hWnd);
  int white = 0;
  for (int y = 3; y < Client().bottom; ++y) {
    // Only exact matches count; blended shades at glyph edges add nothing.
    for (int x = 3; x < 120; ++x) white += pixels.At(x, y) == kProgressTextColor;
  }
  EXPECT_GT(white, 20) << "glyph pixels of Arial -11";
}

// File names may hold "&": it is drawn, not taken as a shortcut marker.
TEST_F(ProgressWindowOnWindows, DrawsAnAmpersandInANameLiterally) {
  const auto whiteColumns = [&](const std::u16string& text) {
    Paint(0, text);
    const CWindowPixels pixels(hWnd);
    int columns = 0;
    for (int x = 3; x < Client().right; ++x) {
      bool bWhite = false;
      for (int y = 3; y < Client().bottom; ++y) bWhite |= pixels.At(x, y) == kProgressTextColor;
      columns += bWhite;
    }
    return columns;
  };
  // Taken as a marker, "&" would only underline the "b" (2 columns here).
  EXPECT_GE(whiteColumns(u"Die Datei a&b.txt") - whiteColumns(u"Die Datei ab.txt"), 4)
      << "the ampersand's own glyph";
}

TEST_F(ProgressWindowOnWindows, TimerResetsTheBarAfterDone) {
  NotifyListeners(WM_BZ_PACK_DONE, 0, 0);
  EXPECT_EQ(dialog.GetPercent(), 100);
  const DWORD until = ::GetTickCount() + 3000;
  while (dialog.GetPercent() != 0 && ::GetTickCount() < until) {
    ::Sleep(20);
    // WM_TIMER arrives through the message queue, so without pumping the bar would stay at 100
    // until the deadline.
    PumpPendingMessages();
  }
  EXPECT_EQ(dialog.GetPercent(), 0) << "reset by its 250 ms timer";
}

TEST_F(ProgressWindowOnWindows, RegistersForTheNotificationsAndWithdrawsOnDestroy) {
  NotifyListeners(WM_BZ_UNPACK_PROGRESS, 4, 1);
  // 1 of 4 is 25 percent.
  EXPECT_EQ(dialog.GetPercent(), 25);
  ASSERT_TRUE(dialog.DestroyWindow());
  // The fixture's own copy of the handle still names the old window after the dialog has let go of
  // it.
  EXPECT_FALSE(::IsWindow(hWnd));
  NotifyListeners(WM_BZ_UNPACK_PROGRESS, 4, 2);  // reaches nobody, harms nothing
  EXPECT_EQ(dialog.GetSafeHwnd(), nullptr);
}

// Run by the Windows stage once more with no display at all (it sets
// VORPA_EXPECT_NO_DISPLAY then); skipped in the run on Xvfb.
TEST(ProgressWindowWithoutDisplay, CreateFailsAndNothingIsRegistered) {
  if (!std::getenv("VORPA_EXPECT_NO_DISPLAY")) GTEST_SKIP() << "a display is there";
  CProgressDlg dialog;
  EXPECT_FALSE(dialog.Create());
  EXPECT_EQ(dialog.GetSafeHwnd(), nullptr);
  EXPECT_EQ(NotifySlotCount(), 0u);
  NotifyListeners(WM_BZ_PACK_PROGRESS, 100, 50);  // reaches nobody, harms nothing
  dialog.SetText(u"unseen", true);
  EXPECT_EQ(dialog.GetText(), u"");
}

}  // namespace
}  // namespace vorpa
