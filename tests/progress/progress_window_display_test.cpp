// CProgressDlg on a real X server: the window, its place, its pixels, its
// reset timer and its end. Each case skips itself without a display.
#include <X11/keysym.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "notify/notifications.h"
#include "notify/registry.h"
#include "platform/memory_canvas.h"
#include "platform/timer_seam.h"
#include "progress/progress_dlg.h"
#include "progress/progress_paint.h"
#include "x11_probe.h"

namespace vorpa {
namespace {

using namespace std::chrono_literals;
using platform::ColorRef;
using test::CX11Probe;
using test::PumpFor;
using test::PumpUntil;

// Drives the dialog on an X server and looks at it from outside, through a second connection that
// finds the window, reads its pixels and sends it input. Each fixture case starts with a window
// that is created and shown; expected pixels come from the same paint routine drawn into memory.
// Events from the server reach the dialog only while a case pumps them, whereas setters and
// notifications are expected to paint before they return. The cases at the end make their own
// dialogs, for failed creation, repeated creation and a server that dies.
constexpr int kClientWidth = 294;
// The outside is 300 x 45. Less a frame of 3 on each side and a caption of 19 that leaves 300 - 6
// = 294 by 45 - 6 - 19 = 20.
constexpr int kClientHeight = 20;
// Sent along with the done message to show that the dialog puts its own text there instead.
constexpr char16_t kCodecDone[] = u"Die Datei wurde erfolgreich komprimiert ...";

// Notes the messages that the display's events became.
class CWatchedProgressDlg : public CProgressDlg {
 public:
  std::vector<std::uint32_t> inputs;

 protected:
  // Only keys and close requests are noted, so that paints and timers do not disturb the count.
  // Each message still goes on to the dialog, whose behaviour stays the same.
  platform::LResult WindowProc(std::uint32_t message, platform::WParam wParam,
                               platform::LParam lParam) override {
    if (message == platform::kWmKeyDown || message == platform::kWmClose) inputs.push_back(message);
    return CProgressDlg::WindowProc(message, wParam, lParam);
  }
};

class ProgressWindowOnDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!m_probe.IsOpen()) GTEST_SKIP() << "no X display; run under scripts/with-xvfb.sh";
    // Earlier cases in this process may have left cleared slots: drop them.
    for (std::uint32_t id : kAllNotifications) NotifyListeners(id, 0, 0);
    // Counted before Create, as the base for the seven slots that a window adds.
    m_nSlotsBefore = NotifySlotCount();
    ASSERT_TRUE(m_dlg.Create());
    m_window = m_probe.FindWindow("Backup / Restore");
    ASSERT_NE(m_window, 0u);
    // The server maps the window in its own time, so events are pumped until the probe sees it; a
    // picture taken earlier might fail.
    ASSERT_TRUE(PumpUntil([&] { return m_probe.IsShown(m_window); }));
    PumpFor(20ms);
  }

  CX11Probe::Image Shot() const { return m_probe.ReadImage(m_window); }

  // What the paint routine draws for this state, in memory.
  static platform::CMemoryCanvas Expected(int percent, std::u16string_view text) {
    // The rectangle is the outer size of the window; the paint routine takes off frame and caption
    // itself.
    platform::CMemoryCanvas canvas(kClientWidth, kClientHeight);
    PaintProgress(canvas, {0, 0, 300, 45}, percent, text);
    return canvas;
  }

  // Column 0 is always background, so the scan starts at 1 and returns the first column past the
  // bar: 1 for an empty bar, 1 + 146 = 147 at 50 %.
  static int BarEnd(const CX11Probe::Image& image, int row) {
    int x = 1;
    while (x < image.width && image.At(x, row) == kProgressBar) ++x;
    return x;
  }

  // Pixels that differ from the textless paint at `percent`.
  static std::vector<std::pair<int, int>> Ink(const CX11Probe::Image& image, int percent) {
    const auto plain = Expected(percent, u"");
    std::vector<std::pair<int, int>> ink;
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        if (image.At(x, y) != plain.Pixel(x, y)) ink.emplace_back(x, y);
      }
    }
    return ink;
  }

  CX11Probe m_probe;
  CWatchedProgressDlg m_dlg;
  Window m_window = 0;
  std::size_t m_nSlotsBefore = 0;
};

TEST_F(ProgressWindowOnDisplay, IsCentredWithItsCaptionAndSize) {
  EXPECT_EQ(m_probe.NetWmName(m_window), "Backup / Restore");
  // Both halves are cut off separately, 45 / 2 being 22. On a 640 x 480 screen this gives 170 and
  // 218, and the client area starts at 173, 240.
  const int left = m_probe.ScreenWidth() / 2 - 300 / 2;
  const int top = m_probe.ScreenHeight() / 2 - 45 / 2;
  const auto geometry = m_probe.GetGeometry(m_window);
  EXPECT_EQ(geometry.x, left + 3);
  EXPECT_EQ(geometry.y, top + 3 + 19);
  EXPECT_EQ(geometry.width, kClientWidth);
  EXPECT_EQ(geometry.height, kClientHeight);

  platform::Rect outer;
  ASSERT_TRUE(platform::GetWindowRect(m_dlg.GetSafeHwnd(), outer));
  EXPECT_EQ(outer, (platform::Rect{left, top, left + 300, top + 45}));
  EXPECT_TRUE(platform::IsWindowVisible(m_dlg.GetSafeHwnd()));

  // The close button asks us (and we refuse); a window manager offers moving only.
  const auto protocols = m_probe.Protocols(m_window);
  EXPECT_EQ(protocols.size(), 1u);
  EXPECT_EQ(m_probe.MotifFunctions(m_window), 4);

  EXPECT_EQ(NotifySlotCount(), m_nSlotsBefore + 7);
  // A second Create is refused while the window exists, and it must not register the dialog twice.
  EXPECT_FALSE(m_dlg.Create());
  EXPECT_EQ(NotifySlotCount(), m_nSlotsBefore + 7);
}

TEST_F(ProgressWindowOnDisplay, ShowsTheBarAtThePercentage) {
  const struct {
    int percent;
    int width;
  } cases[] = {{0, 0}, {28, 81}, {50, 146}, {100, 292}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.percent);
    m_dlg.SetPercent(c.percent, true);
    // No events are pumped in between: SetPercent with true must have painted by the time it
    // returns.
    const auto image = Shot();
    ASSERT_EQ(image.width, kClientWidth);
    EXPECT_EQ(image.At(0, 10), kProgressBackground);
    EXPECT_EQ(image.At(1, 0), kProgressBackground);
    EXPECT_EQ(BarEnd(image, 1), 1 + c.width);
    // The drawing area reaches below the client area, so the bar has to fill the last visible row
    // too.
    EXPECT_EQ(BarEnd(image, kClientHeight - 1), 1 + c.width);
    // The X11 canvas and the in-memory one agree on every pixel.
    EXPECT_TRUE(Ink(image, c.percent).empty());
  }
}

TEST_F(ProgressWindowOnDisplay, DrawsTheTextInsideItsRectangle) {
  // Set without a repaint; the SetText that follows paints bar and text together.
  m_dlg.SetPercent(50, false);
  m_dlg.SetText(u"  Datei wird gepackt ...  ", true);
  EXPECT_EQ(m_dlg.GetText(), u"Datei wird gepackt ...");
  const auto image = Shot();
  const auto ink = Ink(image, 50);
  // The shapes depend on the fonts of the server, so only a rough least number of pixels is asked
  // for.
  EXPECT_GT(ink.size(), 40u);
  bool bWhite = false;
  for (const auto& [x, y] : ink) {
    EXPECT_TRUE(x >= 3 && x < 284 && y >= 3) << x << "," << y;
    const ColorRef c = image.At(x, y);
    // Smoothed edges mix white with the colour behind them, so one nearly white pixel is enough.
    bWhite |= platform::RedOf(c) > 220 && platform::GreenOf(c) > 220 && platform::BlueOf(c) > 220;
  }
  EXPECT_TRUE(bWhite);
  // Row 1 lies above the text, which starts at row 3, so the end of the bar can be read
  // undisturbed.
  EXPECT_EQ(BarEnd(image, 1), 147);
}

TEST_F(ProgressWindowOnDisplay, ClipsALongTextAtTheRightOfItsRectangle) {
  m_dlg.SetText(u"Die Datei " + std::u16string(80, u'W') + u".txt wurde extrahiert.", true);
  int rightmost = 0;
  for (const auto& [x, y] : Ink(Shot(), 0)) rightmost = std::max(rightmost, x);
  // The text must come close to the right edge of its rectangle, column 284, and not reach it. The
  // first limit shows that it was really cut there and did not just end early.
  EXPECT_GT(rightmost, 270);
  EXPECT_LT(rightmost, 284);
}

TEST_F(ProgressWindowOnDisplay, NotificationsRepaintAtOnce) {
  NotifyListeners(WM_BZ_PACK_PROGRESS, 100, 29);
  EXPECT_EQ(BarEnd(Shot(), 1), 1 + 81);
  NotifyListeners(WM_BZ_PACK_PROGRESS, 100, 250);  // past the total: the bar stays
  EXPECT_EQ(BarEnd(Shot(), 1), 1 + 81);
  // A file added empties the bar, so the scan stops at column 1 at once.
  NotifyListeners(WM_TAR_FILE_ADDED, reinterpret_cast<platform::WParam>(u"a.txt"), 0);
  EXPECT_EQ(BarEnd(Shot(), 1), 1);
  EXPECT_EQ(m_dlg.GetText(), u"Die Datei a.txt wurde hinzugefügt.");
}

TEST_F(ProgressWindowOnDisplay, DoneFillsTheBarAndItsTimerEmptiesIt) {
  // In place before the notification that starts the timer, so that the case can end the 250 ms
  // itself and need not wait.
  platform::CScopedTimerSeam timers;
  NotifyListeners(WM_BZ_PACK_DONE, reinterpret_cast<platform::WParam>(kCodecDone), 0);
  EXPECT_EQ(m_dlg.GetText(), u"Datei wurde gepackt.");
  EXPECT_EQ(BarEnd(Shot(), 1), 1 + 292);

  EXPECT_EQ(timers.IntervalOf(m_dlg.GetSafeHwnd(), CProgressDlg::kResetTimer), 250u);
  EXPECT_EQ(timers.ExpireAll(), 1);
  // Expiry alone does not change the dialog; the bar is emptied once the timer's message is
  // pumped.
  ASSERT_TRUE(PumpUntil([&] { return m_dlg.GetPercent() == 0; }));
  const auto image = Shot();
  EXPECT_EQ(BarEnd(image, 1), 1);
  EXPECT_EQ(m_dlg.GetText(), u"Datei wurde gepackt.");
  EXPECT_GT(Ink(image, 0).size(), 40u);

  // The timer fired once: the bar stays as set afterwards.
  EXPECT_EQ(timers.IntervalOf(m_dlg.GetSafeHwnd(), CProgressDlg::kResetTimer), std::nullopt);
  m_dlg.SetPercent(30, true);
  // Nothing is left to expire, so a later percentage cannot be wiped by the old timer.
  EXPECT_EQ(timers.ExpireAll(), 0);
  PumpFor(20ms);
  EXPECT_EQ(m_dlg.GetPercent(), 30);
}

TEST_F(ProgressWindowOnDisplay, EnterEscapeAndTheCloseButtonDoNothing) {
  m_dlg.SetPercent(60, true);
  m_probe.SendKey(m_window, XK_Return);
  m_probe.SendKey(m_window, XK_Escape);
  m_probe.SendCloseRequest(m_window);
  // Keys and the close request travel through the server, so the case waits until all three have
  // arrived. Without this wait the checks below could pass before the dialog had seen anything.
  ASSERT_TRUE(PumpUntil([&] { return m_dlg.inputs.size() == 3; }));
  EXPECT_EQ(m_dlg.inputs, (std::vector<std::uint32_t>{platform::kWmKeyDown, platform::kWmKeyDown,
                                                      platform::kWmClose}));
  EXPECT_NE(m_dlg.GetSafeHwnd(), nullptr);
  EXPECT_TRUE(m_probe.IsShown(m_window));
  EXPECT_EQ(BarEnd(Shot(), 1), 1 + ProgressBarWidth(kClientWidth, 60));
}

TEST_F(ProgressWindowOnDisplay, RepaintsWhatWasCovered) {
  m_dlg.SetPercent(50, true);
  const auto geometry = m_probe.GetGeometry(m_window);
  Display* display = m_probe.Get();
  // The cover lies on the upper left of the client area, 100 x 10 pixels, where the bar at 50 %
  // and the background above it are.
  const Window cover = XCreateSimpleWindow(display, DefaultRootWindow(display), geometry.x,
                                           geometry.y, 100, 10, 0, 0, WhitePixel(display, 0));
  XSetWindowAttributes attributes{};
  // Set before mapping, so that a window manager leaves the cover where it is put.
  attributes.override_redirect = True;
  XChangeWindowAttributes(display, cover, CWOverrideRedirect, &attributes);
  XMapRaised(display, cover);
  // Xlib only queues requests. XSync waits until the server has handled them, so the cover has
  // really been there before it is destroyed.
  XSync(display, False);
  XDestroyWindow(display, cover);
  XSync(display, False);
  EXPECT_FALSE(Ink(Shot(), 50).empty());  // the cover's white is left until we repaint
  // Pumping lets the dialog receive the exposure and paint the damaged part again.
  EXPECT_TRUE(PumpUntil([&] { return Ink(Shot(), 50).empty(); }));
}

TEST_F(ProgressWindowOnDisplay, AfterDestroyWindowNothingIsReached) {
  m_dlg.SetPercent(40, true);
  ASSERT_TRUE(m_dlg.DestroyWindow());
  EXPECT_EQ(m_dlg.GetSafeHwnd(), nullptr);
  EXPECT_EQ(m_probe.FindWindow("Backup / Restore"), 0u);

  // Destroying the window only clears its slots; the next notification for each id removes them,
  // as the second count shows.
  EXPECT_EQ(NotifySlotCount(), m_nSlotsBefore + 7);  // cleared, not yet dropped
  for (std::uint32_t id : kAllNotifications) {
    NotifyListeners(id, reinterpret_cast<platform::WParam>(u"x"), 1);
  }
  EXPECT_EQ(NotifySlotCount(), m_nSlotsBefore);
  EXPECT_EQ(m_dlg.GetPercent(), 40);
  m_dlg.SetText(u"neu", true);
  // Still the empty text from the start: after the window's end SetText is ignored.
  EXPECT_EQ(m_dlg.GetText(), u"");
  // DestroyWindow ends the window without a close message passing through the dialog.
  EXPECT_TRUE(m_dlg.inputs.empty());
}

TEST(ProgressWindowCreation, SucceedsAfterAFailedAttempt) {
  const char* display = std::getenv("DISPLAY");
  if (!CX11Probe().IsOpen() || !display) GTEST_SKIP() << "no X display";
  // Copied before DISPLAY is changed, since setenv may invalidate what getenv returned.
  const std::string real = display;
  CProgressDlg dlg;
  setenv("DISPLAY", ":4242", 1);
  EXPECT_FALSE(dlg.Create());
  setenv("DISPLAY", real.c_str(), 1);
  // The same object is used again, so the failed attempt must leave nothing that blocks a later
  // one.
  EXPECT_TRUE(dlg.Create());
  EXPECT_NE(dlg.GetSafeHwnd(), nullptr);
  EXPECT_TRUE(dlg.DestroyWindow());
}

// Each window opens the display anew; fonts of an earlier connection must
// leave nothing behind (Xlib ends the process on a protocol error).
TEST(ProgressWindowCreation, ReopensTheDisplayForEachWindow) {
  CX11Probe probe;
  if (!probe.IsOpen()) GTEST_SKIP() << "no X display";
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    CProgressDlg dlg;
    ASSERT_TRUE(dlg.Create());
    const Window window = probe.FindWindow("Backup / Restore");
    ASSERT_TRUE(PumpUntil([&] { return probe.IsShown(window); }));
    dlg.SetPercent(50, false);
    dlg.SetText(u"Datei wird entpackt ...", true);
    // The first pixel of the bar; the text begins only at 3, 3 and cannot cover it.
    EXPECT_EQ(probe.ReadImage(window).At(1, 1), kProgressBar);
    EXPECT_TRUE(dlg.DestroyWindow());
  }
}

// A private X server of this test, stopped when the test says so.
class CPrivateServer {
 public:
  CPrivateServer() {
    int fds[2];
    if (pipe(fds) != 0) return;
    // With -displayfd the server picks a free display number itself and writes it to this
    // descriptor, so the test cannot collide with a running server.
    const std::string fd = std::to_string(fds[1]);
    const char* argv[] = {"Xvfb",    "-displayfd", fd.c_str(),   "-nolisten", "tcp",
                          "-screen", "0",          "640x480x24", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child needs only the writing end, which it inherits under the same number.
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&m_pid, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ) != 0) {
      m_pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's copy closed, a server that ends early shows as the end of the pipe and
    // read returns 0.
    close(fds[1]);
    // The number comes in two writes, the digits and then a newline: the
    // pipe stays open until both are read, or the server gives up.
    std::string number;
    pollfd ready{fds[0], POLLIN, 0};
    char c = 0;
    // Reads one byte at a time and waits at most ten seconds for each, so a silent server cannot
    // hang the test.
    while (m_pid > 0 && poll(&ready, 1, 10000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') {
      number.push_back(c);
    }
    // Only a number completed by its newline counts: "5" and a newline give ":5". Otherwise the
    // name stays empty, which callers take as no server.
    if (c == '\n' && !number.empty()) m_strDisplay = ":" + number;
    close(fds[0]);
  }
  ~CPrivateServer() { Stop(); }
  const std::string& Display() const { return m_strDisplay; }
  // Can be called twice: waitpid collects the child, and the -1 keeps the destructor from
  // signalling a process id that may by then belong to another process.
  void Stop() {
    if (m_pid <= 0) return;
    kill(m_pid, SIGTERM);
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
  }

 private:
  pid_t m_pid = -1;
  std::string m_strDisplay;
};

// Xlib would end the whole host process when the server goes away.
TEST(ProgressWindowCreation, SurvivesTheServerGoingAway) {
  CPrivateServer server;
  if (server.Display().empty()) GTEST_SKIP() << "Xvfb cannot be started";
  const char* old = std::getenv("DISPLAY");
  const std::string previous = old ? old : "";
  setenv("DISPLAY", server.Display().c_str(), 1);
  {
    // The inner block ends the dialog while DISPLAY still names the private server.
    CProgressDlg dlg;
    ASSERT_TRUE(dlg.Create()) << server.Display();
    PumpFor(50ms);
    server.Stop();
    // With its server gone the dialog must still keep its state: the percentage becomes 50
    // although nothing can be painted.
    NotifyListeners(WM_BZ_PACK_PROGRESS, 100, 50);
    dlg.SetText(u"Datei wird gepackt ...", true);
    PumpFor(20ms);
    EXPECT_EQ(dlg.GetPercent(), 50);
    EXPECT_TRUE(dlg.DestroyWindow());
    // DISPLAY still names the stopped server, so a new window must fail in the ordinary way and
    // not end the process.
    EXPECT_FALSE(dlg.Create());
  }
  // A variable that was not set before is removed again and not left empty.
  if (old) {
    setenv("DISPLAY", previous.c_str(), 1);
  } else {
    unsetenv("DISPLAY");
  }
}

}  // namespace
}  // namespace vorpa
