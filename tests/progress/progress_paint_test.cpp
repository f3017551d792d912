// The paint routine drawn into an in-memory image and read back.
#include <gtest/gtest.h>

#include <string>

#include "platform/canvas.h"
#include "platform/memory_canvas.h"
#include "progress/progress_paint.h"

namespace vorpa {
namespace {

using platform::CMemoryCanvas;
using platform::ColorRef;
using platform::Rect;

// The window as created: 300 x 45 outside, so a client area of 294 x 20
// (frame 3, caption 19) and a drawing area of 294 x 23.
const Rect kWindow{362, 361, 662, 406};
constexpr int kClientWidth = 294;
constexpr int kClientHeight = 20;
constexpr ColorRef kUntouched = platform::Rgb(1, 2, 3);

CMemoryCanvas PaintClient(int percent, std::u16string_view text) {
  CMemoryCanvas canvas(kClientWidth, kClientHeight, kUntouched);
  PaintProgress(canvas, kWindow, percent, text);
  return canvas;
}

// The first column of `row` with another colour than `x`'s, scanning right.
int RunEnd(const CMemoryCanvas& canvas, int x, int row) {
  const ColorRef color = canvas.Pixel(x, row);
  while (x < canvas.Width() && canvas.Pixel(x, row) == color) ++x;
  return x;
}

TEST(ProgressPaint, EmptyBarAndNoTextIsBackgroundOnly) {
  const CMemoryCanvas canvas = PaintClient(0, u"");
  for (int y = 0; y < kClientHeight; ++y) {
    for (int x = 0; x < kClientWidth; ++x) ASSERT_EQ(canvas.Pixel(x, y), kProgressBackground);
  }
  EXPECT_EQ(canvas.FontsCreated(), 0);
  EXPECT_TRUE(canvas.TextCalls().empty());
}

TEST(ProgressPaint, BarStartsAtOneOneWithTheTruncatedWidth) {
  const struct {
    int percent;
    int width;
  } cases[] = {{1, 2}, {28, 81}, {50, 146}, {100, 292}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.percent);
    const CMemoryCanvas canvas = PaintClient(c.percent, u"");
    EXPECT_EQ(canvas.Pixel(0, 5), kProgressBackground);
    EXPECT_EQ(canvas.Pixel(1, 0), kProgressBackground);
    EXPECT_EQ(canvas.Pixel(1, 1), kProgressBar);
    for (int y = 1; y < kClientHeight; ++y) EXPECT_EQ(RunEnd(canvas, 1, y), 1 + c.width) << y;
    EXPECT_EQ(canvas.Pixel(1 + c.width, 10), kProgressBackground);
  }
}

// Unclipped, the drawing area shows its arithmetic: one frame height less,
// not two, so it reaches three rows below the client area.
TEST(ProgressPaint, DrawingAreaIsOneFrameTallerThanTheClient) {
  CMemoryCanvas canvas(400, 100, kUntouched);
  PaintProgress(canvas, kWindow, 100, u"");
  EXPECT_EQ(RunEnd(canvas, 0, 0), 294);
  EXPECT_EQ(canvas.Pixel(0, 22), kProgressBackground);
  EXPECT_EQ(canvas.Pixel(0, 23), kUntouched);
  EXPECT_EQ(canvas.Pixel(1, 21), kProgressBar);  // bar height h - 2 = 21
  EXPECT_EQ(canvas.Pixel(1, 22), kProgressBackground);
  EXPECT_EQ(canvas.Pixel(293, 10), kProgressBackground);
}

TEST(ProgressPaint, TextInWhiteArialTransparentFromThreeThree) {
  const CMemoryCanvas canvas = PaintClient(50, u"Datei wird gepackt ...");
  ASSERT_EQ(canvas.TextCalls().size(), 1u);
  const auto& call = canvas.TextCalls().front();
  EXPECT_EQ(call.text, u"Datei wird gepackt ...");
  EXPECT_EQ(call.rect, (Rect{3, 3, 284, 23}));
  EXPECT_EQ(call.format, platform::kDtSingleLine);
  EXPECT_EQ(call.color, platform::Rgb(255, 255, 255));
  EXPECT_EQ(call.bkMode, platform::BkMode::kTransparent);

  platform::LogFont arial;
  arial.height = -11;
  arial.weight = 400;
  arial.outPrecision = 4;
  arial.clipPrecision = 0x20;
  arial.quality = 2;
  arial.faceName = u"Arial";
  EXPECT_EQ(call.font, arial);

  // Made and freed within the paint; the previous font selected again.
  EXPECT_EQ(canvas.FontsCreated(), 1);
  EXPECT_EQ(canvas.FontsAlive(), 0);
  EXPECT_EQ(canvas.SelectedFont(), nullptr);
  // The first stand-in glyph lies on the bar, from (3, 3) on.
  EXPECT_EQ(canvas.Pixel(3, 6), kProgressTextColor);
  EXPECT_EQ(canvas.Pixel(2, 6), kProgressBar);
}

TEST(ProgressPaint, TextIsClippedToItsRectangle) {
  const std::u16string longText(200, u'X');
  const CMemoryCanvas canvas = PaintClient(0, longText);
  for (int y = 0; y < kClientHeight; ++y) {
    for (int x = 284; x < kClientWidth; ++x) ASSERT_EQ(canvas.Pixel(x, y), kProgressBackground);
  }
  EXPECT_EQ(canvas.Pixel(283, 6), kProgressTextColor);
}

}  // namespace
}  // namespace vorpa
