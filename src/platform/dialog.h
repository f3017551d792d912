// Top-level windows: dialogs made from an in-memory template, their place,
// caption, visibility and painting, and the desktop they sit on.
//
// Names keep clear of the Win32 header's macros (SetWindowText, ...).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "platform/canvas.h"
#include "platform/window.h"

namespace vorpa::platform {

constexpr std::uint32_t kWmKeyDown = 0x0100;
constexpr std::uint32_t kWmCommand = 0x0111;
constexpr WParam kIdOk = 1;
constexpr WParam kIdCancel = 2;
constexpr WParam kVkReturn = 0x0D;
constexpr WParam kVkEscape = 0x1B;

constexpr int kSmCyCaption = 4;
constexpr int kSmCxDlgFrame = 7;
constexpr int kSmCyDlgFrame = 8;

constexpr std::uint32_t kSwpNoSize = 0x0001;
constexpr std::uint32_t kSwpNoMove = 0x0002;
constexpr std::uint32_t kSwpNoZOrder = 0x0004;
constexpr std::uint32_t kSwpNoActivate = 0x0010;
inline const WindowHandle kHwndTop = nullptr;

constexpr int kSwHide = 0;
constexpr int kSwShow = 5;

// A modeless dialog. Its default handling turns Enter and Escape (and a
// close request, into the cancel command) into OnOK and OnCancel.
class CDialog : public CWindow {
 public:
  // Creates the top-level dialog window that `dialogTemplate` describes,
  // hidden unless its style says visible, with `parent`'s window (the
  // desktop, or none) as parent. False when the object has a window already,
  // the template holds what the backend does not build, or no window can be
  // made (on POSIX: no display).
  bool CreateIndirect(std::span<const std::uint8_t> dialogTemplate, CWindow* parent);

 protected:
  LResult WindowProc(std::uint32_t message, WParam wParam, LParam lParam) override;
  virtual void OnOK();      // destroys the window
  virtual void OnCancel();  // destroys the window
};

// The desktop's handle; its rectangle is the screen's (none without a
// display).
WindowHandle GetDesktopWindow();

// True when `hWnd` names an existing window of this thread or the desktop.
bool IsWindow(WindowHandle hWnd);
bool IsWindowVisible(WindowHandle hWnd);

// The outer rectangle, frame and caption included, in screen coordinates.
bool GetWindowRect(WindowHandle hWnd, Rect& rect);
// `insertAfter` kHwndTop raises the window; flags as SetWindowPos.
bool SetWindowPos(WindowHandle hWnd, WindowHandle insertAfter, int x, int y, int cx, int cy,
                  std::uint32_t flags);
// Centres `hWnd` on `reference`, kept inside the desktop, size unchanged.
bool CenterWindow(WindowHandle hWnd, WindowHandle reference);

bool SetWindowCaption(WindowHandle hWnd, std::u16string_view caption);
bool ShowWindow(WindowHandle hWnd, int command);

// Marks the client area for repainting (no rectangle: all of it). The
// background is never erased on its own: the paint covers it.
bool InvalidateRect(WindowHandle hWnd, const Rect* rect, bool bErase);
// Sends kWmPaint at once when the window has something to repaint.
bool UpdateWindow(WindowHandle hWnd);

// Inside kWmPaint: the canvas of the client area, its origin at the client's
// top left and clipped to it; the paint ends when it is destroyed. Null when
// the window has nothing to paint on.
std::unique_ptr<CCanvas> BeginWindowPaint(WindowHandle hWnd);

// kSmCxDlgFrame, kSmCyDlgFrame, kSmCyCaption; 0 for others.
int GetSystemMetrics(int index);

}  // namespace vorpa::platform
