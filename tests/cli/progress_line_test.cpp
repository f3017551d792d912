// The progress line: what it draws for each notification, how often, and
// what it says on failure.
#include <gtest/gtest.h>

#include "cli/progress_line.h"
#include "codec/codec_texts.h"
#include "notify/notifications.h"
#include "notify/registry.h"

namespace vorpa::cli {
namespace {

using namespace std::chrono_literals;

class ProgressLineTest : public ::testing::Test {
 protected:
  CProgressLine::Options Options(bool bTerminal) {
    CProgressLine::Options options;
    options.bTerminal = bTerminal;
    options.nColumns = 200;
    options.sink = [this](const std::string& text) { output.push_back(text); };
    options.clock = [this] { return now; };
    return options;
  }
  std::vector<std::string> output;
  std::chrono::steady_clock::time_point now{1s};
};

TEST_F(ProgressLineTest, DrawsBarPercentAndThePhaseInTheToolsWords) {
  CProgressLine line(Options(true));
  ASSERT_TRUE(line.Attach());
  line.Begin("compress", "a.txt");
  NotifyListeners(WM_BZ_PACK_PROGRESS, 100, 29);
  ASSERT_EQ(output.size(), 1u);
  EXPECT_EQ(output[0], "\r\x1b[Kcompress a.txt [######..................] 28% compressing");
  now += 1s;
  NotifyListeners(WM_BZ_PACK_DONE, 0, 0);
  EXPECT_EQ(output.back(), "\r\x1b[Kcompress a.txt [########################] 100% compressed");
  line.End(true, "");
  EXPECT_EQ(output.back(), "\n");
}

TEST_F(ProgressLineTest, RedrawsAtMostTwentyTimesASecond) {
  CProgressLine line(Options(true));
  line.Attach();
  line.Begin("uncompress", "a.bz2");
  for (int i = 0; i < 1000; ++i) {
    NotifyListeners(WM_BZ_UNPACK_PROGRESS, 1000, i);
    now += 1ms;  // one second of notifications at 1000 a second
  }
  EXPECT_GE(output.size(), 19u);
  EXPECT_LE(output.size(), 21u);
  NotifyListeners(WM_BZ_UNPACK_DONE, 0, 0);
  EXPECT_NE(output.back().find("100% decompressed"), std::string::npos)
      << "the end is always drawn";
}

TEST_F(ProgressLineTest, FailureClearsTheLineAndTellsTheCodecsFailureInEnglish) {
  CProgressLine line(Options(true));
  line.Attach();
  line.Begin("uncompress", "x.bz2");
  NotifyListeners(WM_BZ_UNPACK_PROGRESS, 10, 0);
  NotifyListeners(WM_BZ_ERROR, reinterpret_cast<platform::WParam>(codec_texts::kDecompressFailed),
                  0);
  line.End(false, "failed (result 2)");
  ASSERT_GE(output.size(), 3u);
  EXPECT_EQ(output[output.size() - 2], "\r\x1b[K");
  EXPECT_EQ(output.back(), "vorpa: x.bz2: decompressing failed (damaged or truncated data)\n");
}

TEST_F(ProgressLineTest, WithoutTerminalOnlyFailuresAreTold) {
  CProgressLine line(Options(false));
  line.Attach();
  line.Begin("compress", "a");
  NotifyListeners(WM_BZ_PACK_PROGRESS, 10, 5);
  NotifyListeners(WM_BZ_PACK_DONE, 0, 0);
  line.End(true, "");
  EXPECT_TRUE(output.empty());
  line.Begin("compress", "b");
  line.End(false, "failed (result 2)");
  EXPECT_EQ(output, std::vector<std::string>{"vorpa: b: failed (result 2)\n"});
}

TEST_F(ProgressLineTest, FileNotificationsShowTheBareName) {
  CProgressLine line(Options(true));
  line.Attach();
  line.Begin("restore", "day.pak.bz2");
  const std::u16string path = u"D:\\Daten\\Bilder\\a.png";
  NotifyListeners(WM_TAR_FILE_EXTRACTED, reinterpret_cast<platform::WParam>(path.c_str()), 0);
  EXPECT_NE(output.back().find("0% writing files: a.png"), std::string::npos);
}

TEST_F(ProgressLineTest, NarrowTerminalShortensTheNameFirstThenCuts) {
  auto options = Options(true);
  options.nColumns = 80;
  CProgressLine line(options);
  line.Attach();
  line.Begin("compress", "/a/very/long/folder/name/ä-file.txt");
  NotifyListeners(WM_BZ_PACK_PROGRESS, 10, 5);
  EXPECT_EQ(
      output.back(),
      "\r\x1b[Kcompress ...g/folder/name/ä-file.txt [############............] 50% compressing");
}

// Sizes past 4 GiB, where the notifications' 32-bit counts wrap: the line
// fed directly keeps its percentage and ignores the wrapped notifications.
TEST_F(ProgressLineTest, SixtyFourBitProgressReplacesTheNotifications) {
  CProgressLine line(Options(true));
  line.Attach();
  line.Begin("compress", "huge");
  constexpr std::uint64_t kTotal = 4'500'000'000;
  line.Show("compressing", 400'000'000, kTotal);
  EXPECT_NE(output.back().find(" 8% compressing"), std::string::npos) << output.back();
  now += 1s;
  NotifyListeners(WM_BZ_PACK_PROGRESS, static_cast<platform::WParam>(kTotal & 0xFFFFFFFF),
                  400'000'000);
  EXPECT_NE(output.back().find(" 8% compressing"), std::string::npos) << output.back();
  now += 1s;
  line.Show("compressing", 4'499'999'999, kTotal);
  EXPECT_NE(output.back().find(" 99% compressing"), std::string::npos) << output.back();
  now += 1s;
  line.Show("compressing", kTotal + 1, kTotal);  // a source that grew meanwhile
  EXPECT_NE(output.back().find(" 100% compressing"), std::string::npos) << output.back();
}

}  // namespace
}  // namespace vorpa::cli
