// A canvas over an RGB image in memory, for tests that read a paint back
// pixel by pixel. Text is drawn as stand-in glyphs (one solid box per
// character that is not white space) and every text call is recorded, with
// the state it was drawn in.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/canvas.h"

namespace vorpa::platform {

class CMemoryCanvas final : public CCanvas {
 public:
  struct TextCall {
    std::u16string text;
    Rect rect;
    std::uint32_t format = 0;
    ColorRef color = 0;
    BkMode bkMode = BkMode::kOpaque;
    LogFont font;  // the selected font; default-constructed for none
  };

  // The image is the clip: nothing is drawn outside 0..width, 0..height.
  CMemoryCanvas(int width, int height, ColorRef fill = 0);

  void FillSolidRect(const Rect& rect, ColorRef color) override;
  FontHandle MakeFont(const LogFont& font) override;
  void FreeFont(FontHandle font) override;
  FontHandle SelectFontHandle(FontHandle font) override;
  ColorRef SetTextColor(ColorRef color) override;
  BkMode SetBkMode(BkMode mode) override;
  void DrawTextLine(std::u16string_view text, const Rect& rect, std::uint32_t format) override;

  int Width() const { return m_nWidth; }
  int Height() const { return m_nHeight; }
  ColorRef Pixel(int x, int y) const;

  const std::vector<TextCall>& TextCalls() const { return m_textCalls; }
  int FontsCreated() const { return m_nFontsCreated; }
  // Fonts created and not yet deleted.
  int FontsAlive() const { return static_cast<int>(m_fonts.size()); }
  FontHandle SelectedFont() const { return m_hSelected; }

  // Width of one stand-in glyph cell for a font of `height`.
  static int GlyphAdvance(std::int32_t height);

 private:
  void FillClipped(const Rect& rect, const Rect& clip, ColorRef color);

  int m_nWidth;
  int m_nHeight;
  std::vector<ColorRef> m_pixels;
  std::map<FontHandle, LogFont> m_fonts;
  std::uintptr_t m_nextFont = 1;
  int m_nFontsCreated = 0;
  FontHandle m_hSelected = nullptr;
  ColorRef m_textColor = 0;  // black, as a fresh device context
  BkMode m_bkMode = BkMode::kOpaque;
  std::vector<TextCall> m_textCalls;
};

}  // namespace vorpa::platform
