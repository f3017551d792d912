// Painting: a canvas with solid fills and single-line text in a font. A
// window's paint routine draws through it, so one routine paints an X11
// window, a GDI window and an in-memory RGB image alike.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vorpa::platform {

struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool operator==(const Rect&) const = default;
};

// 0x00BBGGRR, as a COLORREF.
using ColorRef = std::uint32_t;
constexpr ColorRef Rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return static_cast<ColorRef>(r) | static_cast<ColorRef>(g) << 8 | static_cast<ColorRef>(b) << 16;
}
constexpr std::uint8_t RedOf(ColorRef c) { return c & 0xFF; }
constexpr std::uint8_t GreenOf(ColorRef c) { return (c >> 8) & 0xFF; }
constexpr std::uint8_t BlueOf(ColorRef c) { return (c >> 16) & 0xFF; }

// The fields of a LOGFONT. Height < 0 is a character height in pixels,
// > 0 a cell height, 0 the default.
struct LogFont {
  std::int32_t height = 0;
  std::int32_t width = 0;
  std::int32_t escapement = 0;
  std::int32_t orientation = 0;
  std::int32_t weight = 0;
  bool bItalic = false;
  bool bUnderline = false;
  bool bStrikeOut = false;
  std::uint8_t charSet = 0;
  std::uint8_t outPrecision = 0;
  std::uint8_t clipPrecision = 0;
  std::uint8_t quality = 0;
  std::uint8_t pitchAndFamily = 0;
  std::u16string faceName;
  bool operator==(const LogFont&) const = default;
};

constexpr std::int32_t kFwNormal = 400;
constexpr std::uint8_t kAnsiCharset = 0;
constexpr std::uint8_t kOutTtPrecis = 4;
constexpr std::uint8_t kClipTtAlways = 0x20;
constexpr std::uint8_t kProofQuality = 2;

// DrawText formats. Text is always drawn from the rectangle's top left.
constexpr std::uint32_t kDtSingleLine = 0x20;

enum class BkMode { kTransparent = 1, kOpaque = 2 };

using FontHandle = struct FontHandleTag*;  // HFONT on Win32

class CCanvas {
 public:
  virtual ~CCanvas() = default;

  virtual void FillSolidRect(const Rect& rect, ColorRef color) = 0;

  // The names keep clear of the Win32 header's macros (DrawText,
  // CreateFontIndirect, ...). MakeFont gives null when no font can be made;
  // a font must not be selected when it is freed.
  virtual FontHandle MakeFont(const LogFont& font) = 0;
  virtual void FreeFont(FontHandle font) = 0;
  // Returns the font that was selected before (null: the canvas default).
  virtual FontHandle SelectFontHandle(FontHandle font) = 0;

  virtual ColorRef SetTextColor(ColorRef color) = 0;
  // Only the GDI canvas paints an opaque text background; the others record
  // the mode and always draw text transparently.
  virtual BkMode SetBkMode(BkMode mode) = 0;

  // Draws `text` on one line from the top left of `rect`, clipped to it, in
  // the selected font and text colour.
  virtual void DrawTextLine(std::u16string_view text, const Rect& rect, std::uint32_t format) = 0;
};

// A font made on a canvas and deleted with this object.
class CFont {
 public:
  CFont(CCanvas& canvas, const LogFont& font) : m_canvas(canvas), m_hFont(canvas.MakeFont(font)) {}
  ~CFont() {
    if (m_hFont) m_canvas.FreeFont(m_hFont);
  }
  CFont(const CFont&) = delete;
  CFont& operator=(const CFont&) = delete;

  FontHandle GetSafeHandle() const { return m_hFont; }

 private:
  CCanvas& m_canvas;
  FontHandle m_hFont;
};

// Selects a font for its lifetime, then selects the previous one again.
class CFontSelection {
 public:
  CFontSelection(CCanvas& canvas, const CFont& font)
      : m_canvas(canvas), m_hPrevious(canvas.SelectFontHandle(font.GetSafeHandle())) {}
  ~CFontSelection() { m_canvas.SelectFontHandle(m_hPrevious); }
  CFontSelection(const CFontSelection&) = delete;
  CFontSelection& operator=(const CFontSelection&) = delete;

 private:
  CCanvas& m_canvas;
  FontHandle m_hPrevious;
};

}  // namespace vorpa::platform
