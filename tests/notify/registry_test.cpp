// The notification registry: order, duplicates, cleared slots, handle-less
// windows, and the drain that follows every broadcast.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "notify/registry.h"
#include "platform/window.h"

namespace vorpa {
namespace {

constexpr std::uint32_t kX = 1125;
constexpr std::uint32_t kY = 1126;
constexpr std::uint32_t kPosted = platform::kWmUser + 1;

// Logs "name:message" for every message it gets into a shared journal.
class CJournalWindow : public platform::CWindow {
 public:
  // The journal is held by reference and must outlive the window. Passing false for bCreate leaves
  // the window without a handle, which the refusal test needs.
  CJournalWindow(std::string name, std::vector<std::string>& journal, bool bCreate = true)
      : m_strName(std::move(name)), m_journal(journal) {
    if (bCreate) CreateMessageWindow();
  }
  // Clears the window's slots before the object goes, so no later broadcast reaches a dead window.
  // The cleared slots themselves stay until Sweep.
  ~CJournalWindow() override { NotifyUnregister(this); }

 protected:
  platform::LResult WindowProc(std::uint32_t message, platform::WParam, platform::LParam) override {
    m_journal.push_back(m_strName + ":" + std::to_string(message));
    return 0;
  }

 private:
  std::string m_strName;
  std::vector<std::string>& m_journal;
};

class RegistryTest : public ::testing::Test {
 protected:
  // Cleared slots of earlier tests go with one broadcast of each id used.
  void SetUp() override { Sweep(); }
  void TearDown() override { Sweep(); }
  // Broadcasts both ids because a broadcast drops cleared slots of its own id only. The windows
  // are locals of the test bodies, so by TearDown their destructors have unregistered them and the
  // count must come down to zero.
  static void Sweep() {
    NotifyListeners(kX, 0, 0);
    NotifyListeners(kY, 0, 0);
    ASSERT_EQ(NotifySlotCount(), 0u) << "a test left a registered window behind";
  }

  // Belongs to the fixture, so it outlives the windows in the test bodies that write to it.
  std::vector<std::string> journal;
};

TEST_F(RegistryTest, BroadcastFollowsRegistrationOrderPerId) {
  CJournalWindow a("A", journal), b("B", journal);
  EXPECT_TRUE(NotifyRegister(&a, kX));
  EXPECT_TRUE(NotifyRegister(&b, kX));
  EXPECT_TRUE(NotifyRegister(&a, kY));

  NotifyListeners(kX, 0, 0);
  NotifyListeners(kY, 0, 0);
  EXPECT_EQ(journal, (std::vector<std::string>{"A:1125", "B:1125", "A:1126"}));
}

TEST_F(RegistryTest, RegisteringTwiceKeepsOneSlot) {
  CJournalWindow a("A", journal);
  EXPECT_TRUE(NotifyRegister(&a, kX));
  // The second registration still reports success, though it adds no slot.
  EXPECT_TRUE(NotifyRegister(&a, kX));
  EXPECT_EQ(NotifySlotCount(), 1u);
  NotifyListeners(kX, 0, 0);
  EXPECT_EQ(journal, std::vector<std::string>{"A:1125"});
}

TEST_F(RegistryTest, NullWindowAndHandlelessWindowAreRefused) {
  CJournalWindow noHandle("N", journal, false);
  EXPECT_FALSE(NotifyRegister(nullptr, kX));
  EXPECT_FALSE(NotifyRegister(&noHandle, kX));
  EXPECT_EQ(NotifySlotCount(), 0u);
}

TEST_F(RegistryTest, ClearedSlotsGoWithTheNextBroadcastOfTheirIdOnly) {
  CJournalWindow a("A", journal), b("B", journal), c("C", journal);
  NotifyRegister(&a, kX);
  NotifyRegister(&b, kX);  // cleared neighbours, then a live window
  NotifyRegister(&c, kX);
  NotifyRegister(&a, kY);
  // One call clears the window's slots under both ids. Clearing does not shrink the table: x still
  // has three slots and y one, which makes the four counted below.
  NotifyUnregister(&a);
  NotifyUnregister(&b);
  EXPECT_EQ(NotifySlotCount(), 4u);

  // Drops the two cleared x slots, so c under x and the cleared slot of a under y remain. Two
  // cleared slots in a row before a live one show that removal neither skips a slot nor loses c.
  NotifyListeners(kX, 0, 0);
  EXPECT_EQ(journal, std::vector<std::string>{"C:1125"});
  EXPECT_EQ(NotifySlotCount(), 2u);  // the cleared slot of y waits for a broadcast of y

  NotifyListeners(kY, 0, 0);
  EXPECT_EQ(NotifySlotCount(), 1u);
  EXPECT_EQ(journal, std::vector<std::string>{"C:1125"});
}

TEST_F(RegistryTest, WindowThatLostItsHandleKeepsItsSlotAndGetsNothing) {
  CJournalWindow a("A", journal), b("B", journal);
  NotifyRegister(&a, kX);
  NotifyRegister(&b, kX);
  // Destroying the handle is not unregistering: the slot stays in the count until the destructor
  // of a clears it.
  a.DestroyWindow();
  journal.clear();  // the destroy message itself

  NotifyListeners(kX, 0, 0);
  EXPECT_EQ(journal, std::vector<std::string>{"B:1125"});
  EXPECT_EQ(NotifySlotCount(), 2u);
}

TEST_F(RegistryTest, EveryBroadcastDrainsTheQueueEvenWithNobodyRegistered) {
  CJournalWindow sink("S", journal);
  // Nobody is registered, so the journal entry below can come only from the broadcast emptying the
  // message queue.
  ASSERT_TRUE(platform::PostWindowMessage(sink.GetSafeHwnd(), kPosted, 0, 0));
  EXPECT_EQ(NotifySlotCount(), 0u);
  NotifyListeners(kX, 0, 0);
  EXPECT_EQ(journal, std::vector<std::string>{"S:" + std::to_string(kPosted)});
}

TEST_F(RegistryTest, ParametersReachTheWindowUnchanged) {
  struct CCapture : platform::CWindow {
    platform::WParam w = 0;
    platform::LParam l = 0;
    platform::LResult WindowProc(std::uint32_t, platform::WParam wParam,
                                 platform::LParam lParam) override {
      w = wParam, l = lParam;
      return 0;
    }
  } capture;
  capture.CreateMessageWindow();
  NotifyRegister(&capture, kX);
  // A value with all 32 low bits set and a negative one would show truncation or a lost sign on
  // the way.
  NotifyListeners(kX, 0xFFFFFFFFu, -5);
  EXPECT_EQ(capture.w, 0xFFFFFFFFu);
  EXPECT_EQ(capture.l, -5);
  // CCapture does not unregister in a destructor of its own as CJournalWindow does, so this must
  // happen before it leaves scope.
  NotifyUnregister(&capture);
}

TEST_F(RegistryTest, QuitRequestIsPostedAgainAndEndsTheDrain) {
  CJournalWindow sink("S", journal);
  // The exit code 7 must come back as wParam of the quit message.
  platform::PostQuitRequest(7);
  NotifyListeners(kX, 0, 0);

  platform::Message message;
  ASSERT_TRUE(platform::PeekNextMessage(message)) << "the caller's loop must still see the quit";
  EXPECT_EQ(message.message, platform::kWmQuit);
  EXPECT_EQ(message.wParam, 7u);
  // The quit is put back once, not twice.
  EXPECT_FALSE(platform::PeekNextMessage(message));
}

}  // namespace
}  // namespace vorpa
