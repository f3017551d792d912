/*
 * Draws one paint through Xft into a pixmap and copies it to the window in the destructor, so the
 * window changes in one step. Each drawing call cuts its rectangle to the pixmap and allocates its
 * colour just for that call. Fonts are borrowed from the connection's cache: MakeFont takes a use,
 * FreeFont gives it back, and the destructor returns what is left. The connection and the window
 * must outlive the canvas.
 */
#include "platform/posix/x11_canvas.h"

#include <algorithm>
#include <string>
#include <utility>

#include "platform/posix/x11_fonts.h"
#include "platform/text.h"

namespace vorpa::platform::x11 {

// A colour allocated for Xft for the length of one drawing call.
class CX11Canvas::CColor {
 public:
  CColor(const Connection& connection, ColorRef color) : m_connection(connection) {
    // Multiplying by 0x101 spreads 8 bits over 16: 0x80 becomes 0x8080 and 0xFF becomes 0xFFFF, so
    // full intensity stays full. Alpha is opaque.
    const XRenderColor value{static_cast<unsigned short>(RedOf(color) * 0x101),
                             static_cast<unsigned short>(GreenOf(color) * 0x101),
                             static_cast<unsigned short>(BlueOf(color) * 0x101), 0xFFFF};
    m_bAllocated = XftColorAllocValue(Dpy(), Visual(), Colormap(), &value, &m_color);
  }
  ~CColor() {
    if (m_bAllocated) XftColorFree(Dpy(), Visual(), Colormap(), &m_color);
  }
  CColor(const CColor&) = delete;
  CColor& operator=(const CColor&) = delete;
  // Null when the allocation failed; the drawing calls then draw nothing.
  const XftColor* Get() const { return m_bAllocated ? &m_color : nullptr; }

 private:
  Display* Dpy() const { return m_connection.display; }
  ::Visual* Visual() const { return DefaultVisual(Dpy(), m_connection.screen); }
  ::Colormap Colormap() const { return DefaultColormap(Dpy(), m_connection.screen); }

  const Connection& m_connection;
  XftColor m_color{};
  bool m_bAllocated = false;
};

// Sizes are raised to at least 1 because X refuses a pixmap without width or height.
CX11Canvas::CX11Canvas(const Connection& connection, Window window, int width, int height)
    : m_connection(connection),
      m_window(window),
      m_nWidth(std::max(width, 1)),
      m_nHeight(std::max(height, 1)) {
  Display* display = connection.display;
  // A new pixmap has undefined contents, so the paint has to fill the whole area before the copy
  // shows it.
  m_pixmap = XCreatePixmap(display, window, static_cast<unsigned>(m_nWidth),
                           static_cast<unsigned>(m_nHeight),
                           static_cast<unsigned>(DefaultDepth(display, connection.screen)));
  m_pDraw = XftDrawCreate(display, m_pixmap, DefaultVisual(display, connection.screen),
                          DefaultColormap(display, connection.screen));
}

CX11Canvas::~CX11Canvas() {
  Display* display = m_connection.display;
  for (XftFont* font : m_fonts) m_connection.pFonts->Release(font);
  // Destroyed before the pixmap it draws on, which in turn is freed only after the copy.
  if (m_pDraw) XftDrawDestroy(m_pDraw);
  GC gc = XCreateGC(display, m_window, 0, nullptr);
  XCopyArea(display, m_pixmap, m_window, gc, 0, 0, static_cast<unsigned>(m_nWidth),
            static_cast<unsigned>(m_nHeight), 0, 0);
  XFreeGC(display, gc);
  XFreePixmap(display, m_pixmap);
  // Waits for the server: the window shows this step before the work goes
  // on, and whoever reads the screen next sees it.
  XSync(display, False);
}

void CX11Canvas::FillSolidRect(const Rect& rect, ColorRef color) {
  // With a width of 200, a rectangle from -10 to 250 is cut to 0 to 200. An empty result returns
  // early, since a negative width would turn into a huge unsigned one.
  const int left = std::max(rect.left, 0);
  const int top = std::max(rect.top, 0);
  const int right = std::min(rect.right, m_nWidth);
  const int bottom = std::min(rect.bottom, m_nHeight);
  if (!m_pDraw || right <= left || bottom <= top) return;
  CColor fill(m_connection, color);
  if (!fill.Get()) return;
  XftDrawRect(m_pDraw, fill.Get(), left, top, static_cast<unsigned>(right - left),
              static_cast<unsigned>(bottom - top));
}

FontHandle CX11Canvas::MakeFont(const LogFont& font) {
  XftFont* xftFont = m_connection.pFonts->Acquire(font);
  if (!xftFont) return nullptr;
  m_fonts.insert(xftFont);
  // The handle is the Xft pointer itself, so equal fonts made twice share one handle and have two
  // entries in m_fonts.
  return reinterpret_cast<FontHandle>(xftFont);
}

void CX11Canvas::FreeFont(FontHandle font) {
  auto* xftFont = reinterpret_cast<XftFont*>(font);
  auto found = m_fonts.find(xftFont);
  if (found == m_fonts.end()) return;
  // Erases through the iterator to drop one use; erasing by value would drop them all.
  m_fonts.erase(found);
  // The font stays selected while another use of it is left.
  if (m_pSelected == xftFont && !m_fonts.contains(xftFont)) m_pSelected = nullptr;
  m_connection.pFonts->Release(xftFont);
}

// Null selects no font. A handle this canvas did not hand out, or that was freed, returns null and
// leaves the selection alone.
FontHandle CX11Canvas::SelectFontHandle(FontHandle font) {
  auto* xftFont = reinterpret_cast<XftFont*>(font);
  if (xftFont && !m_fonts.contains(xftFont)) return nullptr;
  return reinterpret_cast<FontHandle>(std::exchange(m_pSelected, xftFont));
}

ColorRef CX11Canvas::SetTextColor(ColorRef color) { return std::exchange(m_textColor, color); }

BkMode CX11Canvas::SetBkMode(BkMode mode) { return std::exchange(m_bkMode, mode); }

void CX11Canvas::DrawTextLine(std::u16string_view text, const Rect& rect, std::uint32_t) {
  if (!m_pDraw || !m_pSelected || text.empty()) return;
  CColor ink(m_connection, m_textColor);
  if (!ink.Get()) return;
  const std::string utf8 = Utf16ToUtf8Lossy(text);
  const int left = std::max(rect.left, 0);
  const int top = std::max(rect.top, 0);
  const int right = std::min(rect.right, m_nWidth);
  const int bottom = std::min(rect.bottom, m_nHeight);
  if (right <= left || bottom <= top) return;
  XRectangle clip{static_cast<short>(left), static_cast<short>(top),
                  static_cast<unsigned short>(right - left),
                  static_cast<unsigned short>(bottom - top)};
  XftDrawSetClipRectangles(m_pDraw, 0, 0, &clip, 1);
  // Starts from the uncut rectangle, so text at -5 loses its first 5 pixels instead of moving
  // right. Xft wants the baseline: top 10 with an ascent of 12 gives 22.
  XftDrawStringUtf8(m_pDraw, ink.Get(), m_pSelected, rect.left, rect.top + m_pSelected->ascent,
                    reinterpret_cast<const FcChar8*>(utf8.data()), static_cast<int>(utf8.size()));
  // Without this, later fills would be limited to this text's rectangle.
  XftDrawSetClip(m_pDraw, nullptr);
}

}  // namespace vorpa::platform::x11
