// The numbers and texts behind the progress window, without any display.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "progress/progress_paint.h"
#include "progress/progress_texts.h"

namespace vorpa {
namespace {

namespace pt = progress_texts;

// Checks the arithmetic and the wording of the progress window as plain calls, with no window or
// canvas. Tables of cases cover the percentage and the bar's width, single calls the file and
// error texts.
struct PercentCase {
  std::uint32_t total;
  std::int32_t done;
  // No value means that the truncated result lies outside 0 to 100.
  std::optional<int> percent;
};

TEST(ProgressPercent, DividesFirstAndTruncates) {
  const PercentCase cases[] = {
      {100, 29, 28},  // 0.29 x 100 is 28.999... in double precision
      {3, 1, 33},
      {100, 50, 50},
      {100, 100, 100},
      {0, 0, 0},  // total 0: 0 %
      {0, 12345, 0},
      {100, 101, std::nullopt},      // more than the total
      {100, -1, std::nullopt},       // -1 %
      {1000, -1, 0},                 // -0.1 % truncates toward zero to 0
      {1000, 1004, 100},             // 100.4 % truncates to 100
      {1, INT32_MAX, std::nullopt},  // far out of range, no overflow
      {1, INT32_MIN, std::nullopt},
      {UINT32_MAX, INT32_MAX, 49},
  };
  // The last case is 49.99999998... and must give 49; in single precision both numbers would round
  // to powers of two and give 50.
  for (const auto& c : cases) {
    EXPECT_EQ(pt::PercentOf(c.total, c.done), c.percent) << c.done << " of " << c.total;
  }
}

TEST(ProgressBar, WidthOfTheAreaLessTwoTimesPercent) {
  const struct {
    int percent;
    int width;
  } cases[] = {{0, 0}, {1, 2}, {28, 81}, {50, 146}, {99, 289}, {100, 292}, {101, 0}, {-5, 0}};
  // The width is (294 - 2) x percent / 100, cut off: 28 gives 81.76, so 81. A percentage outside 0
  // to 100 gives no bar.
  for (const auto& c : cases) EXPECT_EQ(ProgressBarWidth(294, c.percent), c.width) << c.percent;
}

TEST(ProgressTexts, FileTextKeepsWhatFollowsTheLastBackslash) {
  EXPECT_EQ(pt::FileText(u"D:\\Daten\\Bilder\\a.png", pt::kExtractedSuffix),
            u"Die Datei a.png wurde extrahiert.");
  EXPECT_EQ(pt::FileText(u"brief.txt", pt::kAddedSuffix),
            u"Die Datei brief.txt wurde hinzugefügt.");
  // Nothing follows the last backslash, so the name is empty and both blanks around it stay.
  EXPECT_EQ(pt::FileText(u"ordner\\", pt::kAddedSuffix), u"Die Datei  wurde hinzugefügt.");
  EXPECT_EQ(pt::FileText(u"a/b:c.txt", pt::kAddedSuffix),
            u"Die Datei a/b:c.txt wurde hinzugefügt.");
}

TEST(ProgressTexts, ErrorTextIsTheCodecsOwnOrAGenericOne) {
  static constexpr char16_t kCodecText[] = u"Fehler während der Dekomprimierung ...";
  // One parameter carries either a small code or the address of a text.
  EXPECT_EQ(pt::ErrorText(reinterpret_cast<platform::WParam>(kCodecText)), kCodecText);
  EXPECT_EQ(pt::ErrorText(1), u"Fehler beim Packen der Datei.");
  EXPECT_EQ(pt::ErrorText(2), u"Fehler beim Entpacken der Datei.");
  EXPECT_EQ(pt::ErrorText(0), u"");
}

}  // namespace
}  // namespace vorpa
