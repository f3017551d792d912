// One top-level X11 window standing for a dialog: the client area is the X
// window; the frame and caption around it are counted from the system
// metrics, so the outer rectangle reads as on Win32 whatever the window
// manager draws (or, with none, nothing).
#pragma once

#include <X11/Xlib.h>

#include <memory>
#include <string_view>

#include "platform/canvas.h"
#include "platform/posix/x11_display.h"

namespace vorpa::platform::x11 {

struct Insets {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

class CX11Window {
 public:
  // Null without a display or when the server refuses the window.
  static std::unique_ptr<CX11Window> Create(const Rect& outer, const Insets& frame);
  ~CX11Window();
  CX11Window(const CX11Window&) = delete;
  CX11Window& operator=(const CX11Window&) = delete;

  Window Id() const { return m_window; }
  void SetCaption(std::u16string_view caption);
  Rect OuterRect() const;
  void Place(const Rect& outer, bool bRaise);
  // Returns whether it was visible before.
  bool Show(bool bVisible);
  bool IsVisible() const { return m_bVisible; }
  // Paints go into a fresh canvas of the client area.
  std::unique_ptr<CCanvas> BeginPaint();

  bool m_bNeedsPaint = false;

 private:
  CX11Window(const Connection& connection, Window window, const Insets& frame, const Rect& outer);
  void SetFixedSize();
  int ClientWidth() const;
  int ClientHeight() const;

  const Connection& m_connection;
  Window m_window;
  Insets m_frame;
  int m_nOuterWidth;
  int m_nOuterHeight;
  bool m_bVisible = false;
};

}  // namespace vorpa::platform::x11
