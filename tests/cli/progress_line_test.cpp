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

TEST_F(ProgressLineTest, DrawsBarPercentAndTheWindowsText) {
  CProgressLine line(Options(true));
  ASSERT_TRUE(line.Attach());
  line.Begin("compress", "a.txt");
  NotifyListeners(WM_BZ_PACK_PROGRESS, 100, 29);
  ASSERT_EQ(output.size(), 1u);
  EXPECT_EQ(output[0],
            "\r\x1b[Kcompress a.txt [######..................] 28% Datei wird gepackt ...");
  now += 1s;
  NotifyListeners(WM_BZ_PACK_DONE, 0, 0);
  EXPECT_EQ(output.back(),
            "\r\x1b[Kcompress a.txt [########################] 100% Datei wurde gepackt.");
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
  EXPECT_NE(output.back().find("100% Datei wurde entpackt."), std::string::npos)
      << "the end is always drawn";
}

TEST_F(ProgressLineTest, FailureClearsTheLineAndTellsTheCodecsText) {
  CProgressLine line(Options(true));
  line.Attach();
  line.Begin("uncompress", "x.bz2");
  NotifyListeners(WM_BZ_UNPACK_PROGRESS, 10, 0);
  NotifyListeners(WM_BZ_ERROR, reinterpret_cast<platform::WParam>(codec_texts::kDecompressFailed),
                  0);
  line.End(false, "failed (result 2)");
  ASSERT_GE(output.size(), 3u);
  EXPECT_EQ(output[output.size() - 2], "\r\x1b[K");
  EXPECT_EQ(output.back(), "vorpa: x.bz2: Fehler während der Dekomprimierung ...\n");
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
  EXPECT_NE(output.back().find("0% Die Datei a.png wurde extrahiert."), std::string::npos);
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
      "\r\x1b[Kcompress ...me/ä-file.txt [############............] 50% Datei wird gepackt ...");
}

}  // namespace
}  // namespace vorpa::cli
