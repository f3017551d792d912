/*
 * Draws one paint of a window by passing each canvas call to GDI on a single device context. Fonts
 * travel as opaque handles, with null standing for the context's original font. A caller makes a
 * font, selects it, selects the previous one back and only then frees it, since GDI does not
 * delete a font that is still selected.
 */
#include "platform/win32/gdi_canvas.h"

namespace vorpa::platform::win32 {
namespace {

RECT ToNative(const Rect& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }

}  // namespace

// m_paint is declared before m_hDC, so it is zeroed before BeginPaint fills it; the other order
// would wipe what EndPaint needs. Without a context the destructor does nothing.
CGdiCanvas::CGdiCanvas(HWND hWnd) : m_hWnd(hWnd), m_hDC(::BeginPaint(hWnd, &m_paint)) {
  if (m_hDC) m_hOriginalFont = ::GetCurrentObject(m_hDC, OBJ_FONT);
}

CGdiCanvas::~CGdiCanvas() {
  if (!m_hDC) return;
  ::SelectObject(m_hDC, m_hOriginalFont);
  ::EndPaint(m_hWnd, &m_paint);
}

// GDI leaves out the right and bottom edges: (0, 0, 10, 5) fills 10 by 5 pixels.
void CGdiCanvas::FillSolidRect(const Rect& rect, ColorRef color) {
  const HBRUSH brush = ::CreateSolidBrush(color);
  if (!brush) return;
  const RECT area = ToNative(rect);
  ::FillRect(m_hDC, &area, brush);
  ::DeleteObject(brush);
}

FontHandle CGdiCanvas::MakeFont(const LogFont& font) {
  // LF_FACESIZE counts the closing null, so a longer name is cut to 31 units.
  const std::u16string face = font.faceName.substr(0, LF_FACESIZE - 1);
  const HFONT hFont = ::CreateFontW(
      font.height, font.width, font.escapement, font.orientation, font.weight, font.bItalic,
      font.bUnderline, font.bStrikeOut, font.charSet, font.outPrecision, font.clipPrecision,
      font.quality, font.pitchAndFamily, reinterpret_cast<const wchar_t*>(face.c_str()));
  return reinterpret_cast<FontHandle>(hFont);
}

void CGdiCanvas::FreeFont(FontHandle font) { ::DeleteObject(reinterpret_cast<HFONT>(font)); }

FontHandle CGdiCanvas::SelectFontHandle(FontHandle font) {
  const HGDIOBJ wanted = font ? reinterpret_cast<HGDIOBJ>(font) : m_hOriginalFont;
  const HGDIOBJ previous = ::SelectObject(m_hDC, wanted);
  // The original font is reported as null, so the result can be passed back to restore it:
  // selecting A gives null, then B gives A. A failed selection gives null too.
  if (!previous || previous == HGDI_ERROR || previous == m_hOriginalFont) return nullptr;
  return reinterpret_cast<FontHandle>(previous);
}

ColorRef CGdiCanvas::SetTextColor(ColorRef color) { return ::SetTextColor(m_hDC, color); }

BkMode CGdiCanvas::SetBkMode(BkMode mode) {
  const int previous = ::SetBkMode(m_hDC, mode == BkMode::kTransparent ? TRANSPARENT : OPAQUE);
  return previous == TRANSPARENT ? BkMode::kTransparent : BkMode::kOpaque;
}

// The length is passed along because a view need not end in a null.
void CGdiCanvas::DrawTextLine(std::u16string_view text, const Rect& rect, std::uint32_t format) {
  RECT area = ToNative(rect);
  // The text holds file names, which may contain "&": draw it, as the other
  // canvases do, instead of hiding it as a shortcut marker.
  ::DrawTextW(m_hDC, reinterpret_cast<const wchar_t*>(text.data()), static_cast<int>(text.size()),
              &area, format | DT_NOPREFIX);
}

}  // namespace vorpa::platform::win32
