// The thread's windows and queue: synchronous sends, posted messages in
// order, timers, and what destroying a window takes with it.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/timer_seam.h"
#include "platform/window.h"

namespace vorpa::platform {
namespace {

// Drives the calling thread's message queue through a window that logs what reaches it. A send
// runs WindowProc directly, while posted messages, due timers and the quit request wait until
// DrainAll or PeekNextMessage takes them out. Timers run by the clock unless a CScopedTimerSeam is
// alive, which then holds them until the test expires them.
constexpr std::uint32_t kPing = kWmUser + 1;

class CLogWindow : public CWindow {
 public:
  std::vector<std::pair<std::uint32_t, WParam>> log;

 protected:
  LResult WindowProc(std::uint32_t message, WParam wParam, LParam lParam) override {
    log.emplace_back(message, wParam);
    // The sum shows that the handler's own result travels back to the sender: 40 and 2 give 42.
    return message == kPing ? static_cast<LResult>(wParam) + lParam : 0;
  }
};

// Stops at the first peek that finds nothing, so it never waits for a message; the count lets a
// test tell "nothing due" from "delivered".
std::size_t DrainAll() {
  std::size_t dispatched = 0;
  Message message;
  while (PeekNextMessage(message)) {
    TranslateWindowMessage(message);
    DispatchWindowMessage(message);
    ++dispatched;
  }
  return dispatched;
}

TEST(MessageQueueTest, SendRunsTheHandlerBeforeReturning) {
  CLogWindow window;
  ASSERT_TRUE(window.CreateMessageWindow());
  EXPECT_EQ(SendWindowMessage(window.GetSafeHwnd(), kPing, 40, 2), 42);
  EXPECT_EQ(window.log.size(), 1u);
  // A null handle reaches no handler, so the result is 0 and not 1 + 1.
  EXPECT_EQ(SendWindowMessage(nullptr, kPing, 1, 1), 0);
}

TEST(MessageQueueTest, PostedMessagesWaitForTheDrainInOrder) {
  CLogWindow window;
  window.CreateMessageWindow();
  PostWindowMessage(window.GetSafeHwnd(), kPing, 1, 0);
  PostWindowMessage(window.GetSafeHwnd(), kPing, 2, 0);
  EXPECT_TRUE(window.log.empty());
  EXPECT_EQ(DrainAll(), 2u);
  ASSERT_EQ(window.log.size(), 2u);
  EXPECT_EQ(window.log[0].second, 1u);
  EXPECT_EQ(window.log[1].second, 2u);
}

TEST(MessageQueueTest, TimerFiresAfterItsIntervalUntilKilled) {
  CLogWindow window;
  window.CreateMessageWindow();
  ASSERT_TRUE(SetWindowTimer(window.GetSafeHwnd(), 1, 100));
  EXPECT_EQ(DrainAll(), 0u) << "not due yet";
  // 120 ms passes the 100 ms interval once, so exactly one timer message is expected.
  std::this_thread::sleep_for(std::chrono::milliseconds(120));
  EXPECT_EQ(DrainAll(), 1u);
  EXPECT_EQ(window.log.back(), std::make_pair(kWmTimer, WParam{1}));
  EXPECT_TRUE(KillWindowTimer(window.GetSafeHwnd(), 1));
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(DrainAll(), 0u);
}

TEST(MessageQueueTest, ASeamHoldsTheTimersUntilTheTestExpiresThem) {
  CLogWindow window;
  window.CreateMessageWindow();
  const WindowHandle hWnd = window.GetSafeHwnd();
  {
    CScopedTimerSeam timers;
    ASSERT_TRUE(SetWindowTimer(hWnd, 7, 1));
    EXPECT_EQ(timers.IntervalOf(hWnd, 7), 1u);
    // Longer than the 1 ms interval: a timer run by the clock would be due by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(DrainAll(), 0u) << "held by the seam, not due by the clock";
    EXPECT_EQ(timers.ExpireAll(), 1);
    EXPECT_EQ(timers.ExpireAll(), 1) << "it stays set until killed";
    // Each ExpireAll queued one message for the single timer, and the two are not merged.
    EXPECT_EQ(DrainAll(), 2u);
    EXPECT_EQ(window.log.back(), std::make_pair(kWmTimer, WParam{7}));
    EXPECT_TRUE(KillWindowTimer(hWnd, 7));
    EXPECT_EQ(timers.IntervalOf(hWnd, 7), std::nullopt);
    EXPECT_EQ(timers.ExpireAll(), 0);
    EXPECT_FALSE(SetWindowTimer(nullptr, 1, 1));
    // Left set on purpose, so that the kill after the scope can show the timer is gone.
    ASSERT_TRUE(SetWindowTimer(hWnd, 8, 1));
  }
  EXPECT_FALSE(KillWindowTimer(hWnd, 8)) << "the seam's timers end with it; the OS never had them";
}

TEST(MessageQueueTest, DestroyingSendsDestroyAndTakesTheTimersAlong) {
  CLogWindow window;
  window.CreateMessageWindow();
  // Kept aside because GetSafeHwnd returns null once the window is destroyed.
  const WindowHandle hWnd = window.GetSafeHwnd();
  SetWindowTimer(hWnd, 1, 1);
  PostWindowMessage(hWnd, kPing, 1, 0);
  ASSERT_TRUE(window.DestroyWindow());
  EXPECT_EQ(window.GetSafeHwnd(), nullptr);
  EXPECT_EQ(window.log.back().first, kWmDestroy);
  // Lets the 1 ms timer's due time pass, so one that outlived its window would show in the drain.
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // Drops the logged kWmDestroy; anything found afterwards came through the dead handle.
  window.log.clear();
  DrainAll();
  EXPECT_TRUE(window.log.empty()) << "a destroyed handle reaches nothing";
  EXPECT_FALSE(window.DestroyWindow());
  EXPECT_EQ(SendWindowMessage(hWnd, kPing, 1, 1), 0);
}

TEST(MessageQueueTest, QuitComesAfterThePostedMessagesWithItsCode) {
  CLogWindow window;
  window.CreateMessageWindow();
  // Requested before the ping is posted, yet delivered after it: quit waits until no posted
  // message is left, and is then handed out once, with the code in wParam.
  PostQuitRequest(3);
  PostWindowMessage(window.GetSafeHwnd(), kPing, 9, 0);
  Message message;
  ASSERT_TRUE(PeekNextMessage(message));
  EXPECT_EQ(message.message, kPing);
  ASSERT_TRUE(PeekNextMessage(message));
  EXPECT_EQ(message.message, kWmQuit);
  EXPECT_EQ(message.wParam, 3u);
  EXPECT_FALSE(PeekNextMessage(message));
}

}  // namespace
}  // namespace vorpa::platform
