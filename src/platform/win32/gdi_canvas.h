// The canvas of one paint of a window on Win32: GDI on the device context
// that BeginPaint gives, ended with EndPaint when the canvas goes.
#pragma once

#include "platform/canvas.h"
#include "platform/win32/win32_api.h"

namespace vorpa::platform::win32 {

class CGdiCanvas final : public CCanvas {
 public:
  explicit CGdiCanvas(HWND hWnd);
  ~CGdiCanvas() override;
  CGdiCanvas(const CGdiCanvas&) = delete;
  CGdiCanvas& operator=(const CGdiCanvas&) = delete;

  bool IsValid() const { return m_hDC != nullptr; }

  void FillSolidRect(const Rect& rect, ColorRef color) override;
  FontHandle MakeFont(const LogFont& font) override;
  void FreeFont(FontHandle font) override;
  FontHandle SelectFontHandle(FontHandle font) override;
  ColorRef SetTextColor(ColorRef color) override;
  BkMode SetBkMode(BkMode mode) override;
  void DrawTextLine(std::u16string_view text, const Rect& rect, std::uint32_t format) override;

 private:
  HWND m_hWnd;
  PAINTSTRUCT m_paint{};
  HDC m_hDC = nullptr;
  HGDIOBJ m_hOriginalFont = nullptr;  // the context's own, selected again at the end
};

}  // namespace vorpa::platform::win32
