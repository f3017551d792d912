// The canvas of one paint of an X11 window: it draws into an off-screen
// pixmap of the client area's size (which is also the clip) and copies it to
// the window when destroyed. Fonts come from the connection's cache of Xft
// fonts; with no font selected, text is not drawn.
#pragma once

#include <X11/Xft/Xft.h>

#include <set>

#include "platform/canvas.h"
#include "platform/posix/x11_display.h"

namespace vorpa::platform::x11 {

class CX11Canvas final : public CCanvas {
 public:
  CX11Canvas(const Connection& connection, Window window, int width, int height);
  ~CX11Canvas() override;
  CX11Canvas(const CX11Canvas&) = delete;
  CX11Canvas& operator=(const CX11Canvas&) = delete;

  void FillSolidRect(const Rect& rect, ColorRef color) override;
  FontHandle MakeFont(const LogFont& font) override;
  void FreeFont(FontHandle font) override;
  FontHandle SelectFontHandle(FontHandle font) override;
  ColorRef SetTextColor(ColorRef color) override;
  BkMode SetBkMode(BkMode mode) override;
  void DrawTextLine(std::u16string_view text, const Rect& rect, std::uint32_t format) override;

 private:
  class CColor;

  const Connection& m_connection;
  Window m_window;
  int m_nWidth;
  int m_nHeight;
  Pixmap m_pixmap = 0;
  XftDraw* m_pDraw = nullptr;
  std::multiset<XftFont*> m_fonts;  // handed out and not freed; one font may be made twice
  XftFont* m_pSelected = nullptr;
  ColorRef m_textColor = 0;
  BkMode m_bkMode = BkMode::kOpaque;
};

}  // namespace vorpa::platform::x11
