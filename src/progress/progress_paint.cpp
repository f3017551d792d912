/*
 * Draws the progress window in layers: background, bar, then text over both. The client size is
 * computed from the outer rectangle and the system metrics, not queried.
 */
#include "progress/progress_paint.h"

#include "platform/dialog.h"

namespace vorpa {

int ProgressBarWidth(int areaWidth, int percent) {
  if (percent <= 0 || percent > 100) return 0;
  // A width of 300 at 25 percent gives 298 x 25 x 0.01 = 74.5, so 74. An area narrower than 2
  // gives no positive width, and PaintProgress then draws no bar.
  return static_cast<int>(static_cast<double>(areaWidth - 2) * percent * 0.01);
}

platform::LogFont ProgressFont() {
  platform::LogFont font;
  font.height = -11;
  font.weight = platform::kFwNormal;
  font.charSet = platform::kAnsiCharset;
  font.outPrecision = platform::kOutTtPrecis;
  font.clipPrecision = platform::kClipTtAlways;
  font.quality = platform::kProofQuality;
  font.faceName = u"Arial";
  return font;
}

void PaintProgress(platform::CCanvas& canvas, const platform::Rect& windowRect, int percent,
                   std::u16string_view text) {
  using platform::GetSystemMetrics;
  const int w = windowRect.Width() - 2 * GetSystemMetrics(platform::kSmCxDlgFrame);
  const int h = windowRect.Height() - GetSystemMetrics(platform::kSmCyCaption) -
                GetSystemMetrics(platform::kSmCyDlgFrame);
  canvas.FillSolidRect({0, 0, w, h}, kProgressBackground);

  if (const int bar = ProgressBarWidth(w, percent); bar > 0) {
    canvas.FillSolidRect({1, 1, 1 + bar, h - 1}, kProgressBar);
  }

  if (text.empty()) return;
  // Declared before the selection, so that it is destroyed after it.
  const platform::CFont font(canvas, ProgressFont());
  const platform::CFontSelection selection(canvas, font);
  canvas.SetTextColor(kProgressTextColor);
  canvas.SetBkMode(platform::BkMode::kTransparent);
  canvas.DrawTextLine(text, {3, 3, w - 10, h}, platform::kDtSingleLine);
}

}  // namespace vorpa
