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
  line.End(false);
  ASSERT_GE(output.size(), 3u);
  EXPECT_EQ(output[output.size() - 2], "\r\x1b[K");
  EXPECT_EQ(output.back(), "vorpa: x.bz2: decompressing failed (damaged or truncated data)\n");
}

// The pipeline's own account names the path at fault and the system's
// reason; the codec's words for the same failure would name neither.
TEST_F(ProgressLineTest, AFailureThePipelineNamesReplacesTheCodecsWords) {
  CProgressLine line(Options(true));
  line.Attach();
  line.Begin("compress", "/etc/hostname");
  NotifyListeners(WM_BZ_ERROR, reinterpret_cast<platform::WParam>(codec_texts::kTargetNotOpened),
                  0);
  EXPECT_TRUE(output.empty()) << "nothing is told before the operation ends";
  line.End(false, "vorpa: /etc/hostname.bz2: cannot be created: Permission denied\n");
  EXPECT_EQ(output, std::vector<std::string>{
                        "vorpa: /etc/hostname.bz2: cannot be created: Permission denied\n"});
}

// The last state is drawn once: an end that follows it adds the newline only.
TEST_F(ProgressLineTest, TheEndDrawsTheLastStateOnlyWhereItIsNotShownYet) {
  CProgressLine line(Options(true));
  line.Attach();
  line.Begin("uncompress", "a.bz2");
  NotifyListeners(WM_BZ_UNPACK_PROGRESS, 100, 10);
  NotifyListeners(WM_BZ_UNPACK_DONE, 0, 0);
  line.End(true);
  ASSERT_EQ(output.size(), 3u);
  EXPECT_NE(output[1].find("100% decompressed"), std::string::npos);
  EXPECT_EQ(output[2], "\n");

  output.clear();
  line.Begin("uncompress", "b.bz2");
  NotifyListeners(WM_BZ_UNPACK_PROGRESS, 100, 10);
  NotifyListeners(WM_BZ_UNPACK_PROGRESS, 100, 90);  // within 50 ms: not drawn
  line.End(true);
  ASSERT_EQ(output.size(), 3u);
  EXPECT_NE(output[1].find(" 90% decompressing"), std::string::npos) << output[1];
}

// Where the data goes to standard output, a job shorter than the delay
// draws nothing, so nothing of the line lands between the data's lines.
TEST_F(ProgressLineTest, AShortJobBeforeTheFirstDrawLeavesTheTerminalAlone) {
  auto options = Options(true);
  options.firstDrawAfter = 1s;
  CProgressLine line(options);
  line.Attach();
  line.Begin("uncompress", "a.bz2");
  NotifyListeners(WM_BZ_UNPACK_PROGRESS, 100, 10);
  now += 500ms;
  NotifyListeners(WM_BZ_UNPACK_DONE, 0, 0);
  line.End(true);
  EXPECT_TRUE(output.empty());

  line.Begin("uncompress", "big.bz2");
  now += 1100ms;
  NotifyListeners(WM_BZ_UNPACK_PROGRESS, 100, 50);
  ASSERT_EQ(output.size(), 1u);
  EXPECT_NE(output[0].find("50% decompressing"), std::string::npos);
}

// A message makes the line give way first, wherever it is written.
TEST_F(ProgressLineTest, AMessageClearsTheLineBeforeItIsWritten) {
  CProgressLine line(Options(true));
  line.Begin("restore", "day.pak.bz2");
  line.Show("writing files: 1/2, 6 bytes", 10, 20, u"notes.txt");
  std::vector<std::string> elsewhere;
  line.Note("notes.txt\n", [&](const std::string& text) {
    elsewhere.push_back(text);
    output.push_back("<stdout>");
  });
  ASSERT_EQ(output.size(), 3u);
  EXPECT_EQ(output[1], "\r\x1b[K");
  EXPECT_EQ(output[2], "<stdout>");
  EXPECT_EQ(elsewhere, std::vector<std::string>{"notes.txt\n"});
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
  line.End(false, "vorpa: b: cannot be opened: No such file or directory\n");
  EXPECT_EQ(output,
            std::vector<std::string>{"vorpa: b: cannot be opened: No such file or directory\n"});
}

TEST_F(ProgressLineTest, FileNotificationsShowTheBareName) {
  CProgressLine line(Options(true));
  line.Attach();
  line.Begin("restore", "day.pak.bz2");
  const std::u16string path = u"D:\\Daten\\Bilder\\a.png";
  NotifyListeners(WM_TAR_FILE_EXTRACTED, reinterpret_cast<platform::WParam>(path.c_str()), 0);
  EXPECT_NE(output.back().find("0% writing files: a.png"), std::string::npos);
}

// The bar gives up cells before the name gives up letters.
TEST_F(ProgressLineTest, NarrowTerminalShortensTheBarBeforeTheName) {
  auto options = Options(true);
  options.nColumns = 80;
  CProgressLine line(options);
  line.Attach();
  line.Begin("compress", "/a/very/long/folder/name/ä-file.txt");
  NotifyListeners(WM_BZ_PACK_PROGRESS, 10, 5);
  EXPECT_EQ(
      output.back(),
      "\r\x1b[Kcompress /a/very/long/folder/name/ä-file.txt [########........] 50% compressing");
}

// At 80 columns a backup keeps its folder and the file at hand in view,
// each shortened from the middle so that both their ends stay; the bar
// gives up cells first.
TEST_F(ProgressLineTest, EightyColumnsKeepTheFolderAndTheFilesEnd) {
  auto options = Options(true);
  options.nColumns = 80;
  CProgressLine line(options);
  line.Begin("backup", "/home/anna/Dokumente/Rechnungen");
  line.Show("compressing: 12345 stored", 50, 100, u"Rechnung-2026-12-Stadtwerke-Strom.pdf");
  EXPECT_EQ(
      output.back(),
      "\r\x1b[Kbackup /ho...hnungen [#####.....] 50% compressing: 12345 stored, Rec...trom.pdf");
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
