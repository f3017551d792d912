/*
 * Paints into a row-major array of colours, one per pixel, so that a test can read the result back
 * with Pixel. Rectangles and glyph boxes both go through FillClipped, which cuts them to the image
 * before it computes an index. Text depends on the state set before it: DrawTextLine uses the
 * selected font, text colour and background mode as they stand at the call, and records them. The
 * functions that change this state return the old value, so a caller can put it back.
 */
#include "platform/memory_canvas.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "platform/text.h"

namespace vorpa::platform {
namespace {

// Rectangles that do not meet give left >= right or top >= bottom; FillClipped's loops then run
// zero times, so no test for emptiness is needed.
Rect Intersect(const Rect& a, const Rect& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
}

constexpr std::int32_t kDefaultHeight = 16;

}  // namespace

// A negative size becomes 0. The pixel count reads the clamped members, so both must stay declared
// before m_pixels.
CMemoryCanvas::CMemoryCanvas(int width, int height, ColorRef fill)
    : m_nWidth(std::max(width, 0)),
      m_nHeight(std::max(height, 0)),
      m_pixels(static_cast<std::size_t>(m_nWidth) * static_cast<std::size_t>(m_nHeight), fill) {}

void CMemoryCanvas::FillClipped(const Rect& rect, const Rect& clip, ColorRef color) {
  const Rect area = Intersect(Intersect(rect, clip), {0, 0, m_nWidth, m_nHeight});
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      m_pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_nWidth) +
               static_cast<std::size_t>(x)] = color;
    }
  }
}

void CMemoryCanvas::FillSolidRect(const Rect& rect, ColorRef color) {
  FillClipped(rect, {0, 0, m_nWidth, m_nHeight}, color);
}

FontHandle CMemoryCanvas::MakeFont(const LogFont& font) {
  // The counter starts at 1 and only grows, so a handle is not null and a freed one does not come
  // to name a later font.
  auto hFont = reinterpret_cast<FontHandle>(m_nextFont++);
  m_fonts.emplace(hFont, font);
  ++m_nFontsCreated;
  return hFont;
}

void CMemoryCanvas::FreeFont(FontHandle font) { m_fonts.erase(font); }

FontHandle CMemoryCanvas::SelectFontHandle(FontHandle font) {
  // Null is accepted and deselects. The null returned for an unknown font looks the same as "none
  // was selected before".
  if (font && !m_fonts.contains(font)) return nullptr;  // not a font of ours: nothing changes
  return std::exchange(m_hSelected, font);
}

ColorRef CMemoryCanvas::SetTextColor(ColorRef color) { return std::exchange(m_textColor, color); }

BkMode CMemoryCanvas::SetBkMode(BkMode mode) { return std::exchange(m_bkMode, mode); }

int CMemoryCanvas::GlyphAdvance(std::int32_t height) {
  const std::int32_t size = height == 0 ? kDefaultHeight : std::abs(height);
  // Half the height, rounded up: -11 gives 11, then 12 / 2 = 6. At least 2, since a glyph box is
  // one pixel narrower than its cell and would vanish at 1.
  return std::max(2, (size + 1) / 2);
}

void CMemoryCanvas::DrawTextLine(std::u16string_view text, const Rect& rect, std::uint32_t format) {
  // With no font selected, or one freed while selected, the lookup fails and the text uses a
  // default LogFont.
  const auto selected = m_fonts.find(m_hSelected);
  const LogFont font = selected == m_fonts.end() ? LogFont{} : selected->second;
  m_textCalls.push_back({std::u16string(text), rect, format, m_textColor, m_bkMode, font});

  const int size = font.height == 0 ? kDefaultHeight : std::abs(font.height);
  const int advance = GlyphAdvance(font.height);
  int x = rect.left;
  for (char16_t c : text) {
    if (!IsWhiteSpace(c)) {
      // At height 16 and x = 0 the cell is 8 wide and the box covers columns 0 to 6, rows top + 2
      // to top + 15. `format` has no effect on the drawing; it is only recorded.
      FillClipped({x, rect.top + 2, x + advance - 1, rect.top + size}, rect, m_textColor);
    }
    x += advance;
    if (x >= rect.right) break;
  }
}

ColorRef CMemoryCanvas::Pixel(int x, int y) const {
  // Outside the image the answer is 0, which a black pixel gives too.
  if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight) return 0;
  return m_pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_nWidth) +
                  static_cast<std::size_t>(x)];
}

}  // namespace vorpa::platform
