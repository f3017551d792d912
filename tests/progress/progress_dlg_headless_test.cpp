// CProgressDlg without a display: creation fails and nothing happens; and,
// on a message-only window standing in for the dialog's, the handling of
// the notifications and of Enter, Escape and a close request.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "notify/notifications.h"
#include "notify/registry.h"
#include "platform/dialog.h"
#include "progress/progress_dlg.h"

namespace vorpa {
namespace {

using platform::WParam;

#ifndef _WIN32
// POSIX: the display is named by DISPLAY.
class CScopedDisplayVariable {
 public:
  // Runs CProgressDlg where no window can be shown. With DISPLAY unset, empty or naming no server,
  // creation has to fail and leave no trace in the registry or in the dialog's state. The other
  // cases give the dialog a message-only window, send it messages directly and read back its
  // percentage and text. The last ones cover the end of a window: a plain dialog closes on
  // request, and a destroyed progress dialog is no longer reached by notifications.
  explicit CScopedDisplayVariable(const char* value) {
    // Copied into a string, since setenv may invalidate the pointer that getenv returned.
    if (const char* old = std::getenv("DISPLAY")) m_old = old;
    if (value) {
      setenv("DISPLAY", value, 1);
    } else {
      unsetenv("DISPLAY");
    }
  }
  ~CScopedDisplayVariable() {
    if (m_old) {
      setenv("DISPLAY", m_old->c_str(), 1);
    } else {
      unsetenv("DISPLAY");
    }
  }

 private:
  // No value means the variable was not set, which differs from set but empty; the destructor
  // brings back either state.
  std::optional<std::string> m_old;
};

TEST(ProgressDlgWithoutDisplay, CreateFailsAndEverythingRunsWithoutAWindow) {
  for (const char* display : {static_cast<const char*>(nullptr), "", ":4242"}) {
    SCOPED_TRACE(display ? display : "unset");
    const CScopedDisplayVariable scoped(display);
    // Taken before Create, to show that a failed attempt leaves no listener registered.
    const std::size_t slotsBefore = NotifySlotCount();
    CProgressDlg dlg;
    EXPECT_FALSE(dlg.Create());
    EXPECT_EQ(dlg.GetSafeHwnd(), nullptr);
    EXPECT_EQ(NotifySlotCount(), slotsBefore);

    // Without a window the setters and the notifications change nothing, so the state is still 0
    // and empty below.
    dlg.SetPercent(50, true);
    dlg.SetText(u"Text", true);
    NotifyListeners(WM_BZ_PACK_PROGRESS, 100, 70);
    NotifyListeners(WM_BZ_PACK_DONE, 0, 0);
    EXPECT_EQ(dlg.GetPercent(), 0);
    EXPECT_EQ(dlg.GetText(), u"");
    EXPECT_FALSE(dlg.Create());
  }
}
#endif

// The dialog's logic on a message-only window: no display is needed, the
// paint has nothing to draw on.
class ProgressDlgOnMessageWindow : public ::testing::Test {
 protected:
  // ASSERT in SetUp keeps the test body from running without a window.
  void SetUp() override { ASSERT_TRUE(m_dlg.CreateMessageWindow()); }
  platform::LResult Send(std::uint32_t message, WParam wParam = 0, platform::LParam lParam = 0) {
    return platform::SendWindowMessage(m_dlg.GetSafeHwnd(), message, wParam, lParam);
  }
  // The text travels as a bare address, so it must live until Send returns.
  static WParam Address(const char16_t* text) { return reinterpret_cast<WParam>(text); }

  CProgressDlg m_dlg;
};

TEST_F(ProgressDlgOnMessageWindow, SetPercentKeepsOnlyZeroToHundred) {
  m_dlg.SetPercent(40, false);
  for (int ignored : {-1, 101, 1000}) m_dlg.SetPercent(ignored, true);
  EXPECT_EQ(m_dlg.GetPercent(), 40);
  // 0 is the lower bound and is accepted, unlike the ignored values above, which left 40 in place.
  m_dlg.SetPercent(0, true);
  EXPECT_EQ(m_dlg.GetPercent(), 0);
}

TEST_F(ProgressDlgOnMessageWindow, SetTextTrimsWhiteSpace) {
  m_dlg.SetText(u" \t Datei wird gepackt ...\r\n ", true);
  EXPECT_EQ(m_dlg.GetText(), u"Datei wird gepackt ...");
  m_dlg.SetText(u"   ", false);
  EXPECT_EQ(m_dlg.GetText(), u"");
}

// percent and text are what the dialog must hold after the message, not what is sent.
struct NotificationCase {
  const char* name;
  std::uint32_t message;
  WParam wParam;
  platform::LParam lParam;
  int percent;
  std::u16string text;
};

constexpr char16_t kCodecFailure[] = u"Fehler während der Dekomprimierung ...";
constexpr char16_t kPicture[] = u"D:\\Daten\\Bilder\\a.png";
constexpr char16_t kBareName[] = u"brief.txt";

// Each case starts from 40 % and the text "vorher".
TEST_F(ProgressDlgOnMessageWindow, NotificationsSetBarAndText) {
  // A count past the total or below 0 leaves the bar at 40 but still sets the text. The wide total
  // 0x100000064 counts by its low 32 bits, 0x64 = 100, so 50 gives 50 %. A file added or extracted
  // empties the bar, an error leaves it alone, and a null error keeps the old text too.
  const NotificationCase cases[] = {
      {"pack 29 of 100", WM_BZ_PACK_PROGRESS, 100, 29, 28, u"Datei wird gepackt ..."},
      {"pack total 0", WM_BZ_PACK_PROGRESS, 0, 0, 0, u"Datei wird gepackt ..."},
      {"pack past total", WM_BZ_PACK_PROGRESS, 100, 150, 40, u"Datei wird gepackt ..."},
      {"pack negative", WM_BZ_PACK_PROGRESS, 100, -3, 40, u"Datei wird gepackt ..."},
      {"total wider than 32 bits", WM_BZ_PACK_PROGRESS,
       static_cast<platform::WParam>(0x1'0000'0064ULL), 50, 50, u"Datei wird gepackt ..."},
      {"unpack 1 of 3", WM_BZ_UNPACK_PROGRESS, 3, 1, 33, u"Datei wird entpackt ..."},
      {"pack done", WM_BZ_PACK_DONE, 0, 0, 100, u"Datei wurde gepackt."},
      {"unpack done", WM_BZ_UNPACK_DONE, 0, 0, 100, u"Datei wurde entpackt."},
      {"added", WM_TAR_FILE_ADDED, Address(kBareName), 0, 0,
       u"Die Datei brief.txt wurde hinzugefügt."},
      {"extracted", WM_TAR_FILE_EXTRACTED, Address(kPicture), 0, 0,
       u"Die Datei a.png wurde extrahiert."},
      {"codec error", WM_BZ_ERROR, Address(kCodecFailure), 0, 40, kCodecFailure},
      {"error 1", WM_BZ_ERROR, 1, 0, 40, u"Fehler beim Packen der Datei."},
      {"error 2", WM_BZ_ERROR, 2, 0, 40, u"Fehler beim Entpacken der Datei."},
      {"error null", WM_BZ_ERROR, 0, 0, 40, u"vorher"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Set anew for each case, so that an unchanged value can be told from one left by the case
    // before.
    m_dlg.SetPercent(40, false);
    m_dlg.SetText(u"vorher", false);
    EXPECT_EQ(Send(c.message, c.wParam, c.lParam), 0);
    EXPECT_EQ(m_dlg.GetPercent(), c.percent);
    EXPECT_EQ(m_dlg.GetText(), c.text);
  }
}

TEST_F(ProgressDlgOnMessageWindow, EnterEscapeAndCloseLeaveTheWindow) {
  m_dlg.SetPercent(60, false);
  m_dlg.SetText(u"bleibt", false);
  Send(platform::kWmKeyDown, platform::kVkReturn);
  Send(platform::kWmKeyDown, platform::kVkEscape);
  Send(platform::kWmClose);
  // Enter and Escape can also reach a dialog as the commands OK and Cancel, so these are sent as
  // well as the keys.
  Send(platform::kWmCommand, platform::kIdOk);
  Send(platform::kWmCommand, platform::kIdCancel);
  EXPECT_TRUE(platform::IsWindow(m_dlg.GetSafeHwnd()));
  EXPECT_EQ(m_dlg.GetPercent(), 60);
  EXPECT_EQ(m_dlg.GetText(), u"bleibt");
}

// For contrast: a plain dialog ends on a close request.
TEST(DialogDefaults, CloseRequestEndsAPlainDialog) {
  platform::CDialog dialog;
  ASSERT_TRUE(dialog.CreateMessageWindow());
  // Kept apart, because the dialog forgets its handle once the window is gone.
  const platform::WindowHandle hWnd = dialog.GetSafeHwnd();
  platform::SendWindowMessage(hWnd, platform::kWmClose, 0, 0);
  EXPECT_EQ(dialog.GetSafeHwnd(), nullptr);
  EXPECT_FALSE(platform::IsWindow(hWnd));
}

TEST_F(ProgressDlgOnMessageWindow, DestroyWithdrawsFromTheRegistry) {
  // Earlier cases in this process may have left cleared slots: drop them.
  for (std::uint32_t id : kAllNotifications) NotifyListeners(id, 0, 0);
  const std::size_t slotsBefore = NotifySlotCount();
  // The message-only window is registered by hand here, one slot for each of the seven
  // notifications.
  for (std::uint32_t id : kAllNotifications) NotifyRegister(&m_dlg, id);
  ASSERT_EQ(NotifySlotCount(), slotsBefore + 7);
  NotifyListeners(WM_BZ_PACK_PROGRESS, 100, 50);
  EXPECT_EQ(m_dlg.GetPercent(), 50);

  EXPECT_TRUE(m_dlg.DestroyWindow());
  // These must pass the destroyed dialog by, and they also drop its cleared slots, so the count is
  // back where it began.
  for (std::uint32_t id : kAllNotifications) NotifyListeners(id, 100, 80);
  EXPECT_EQ(m_dlg.GetPercent(), 50);
  EXPECT_EQ(NotifySlotCount(), slotsBefore);
  m_dlg.SetPercent(10, true);
  m_dlg.SetText(u"neu", true);
  EXPECT_EQ(m_dlg.GetPercent(), 50);
}

}  // namespace
}  // namespace vorpa
