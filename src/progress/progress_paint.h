// The look of the progress window, drawn through a canvas so the same
// routine paints the X11 window, the GDI window and an image in memory.
#pragma once

#include <string_view>

#include "platform/canvas.h"

namespace vorpa {

constexpr platform::ColorRef kProgressBackground = platform::Rgb(0, 56, 86);
constexpr platform::ColorRef kProgressBar = platform::Rgb(237, 189, 100);
constexpr platform::ColorRef kProgressTextColor = platform::Rgb(255, 255, 255);

// The width of the bar in an area `areaWidth` wide: (w - 2) x percent x 0.01
// in double precision, truncated; 0 outside 1..100.
int ProgressBarWidth(int areaWidth, int percent);

// Arial, character height 11, normal weight, TrueType precision.
platform::LogFont ProgressFont();

// Paints the client area of a window whose outer rectangle is `windowRect`:
// the background, the bar at `percent`, and `text` when there is one. The
// area reaches one frame height below the client area; the canvas clips it.
void PaintProgress(platform::CCanvas& canvas, const platform::Rect& windowRect, int percent,
                   std::u16string_view text);

}  // namespace vorpa
