// Inside the POSIX backend: how the thread's handle table (window.cpp) and
// the display's windows reach each other. The display side is the X11 files
// or, in a build without a window (VORPA_WINDOW=OFF), no_display.cpp.
#pragma once

#include "platform/window.h"

namespace vorpa::platform {

// The desktop's handle, below every table handle.
inline const WindowHandle kDesktop = reinterpret_cast<WindowHandle>(0x10);
// System metrics for the paint arithmetic, whatever draws the frame.
constexpr int kDlgFrame = 3;
constexpr int kCaption = 19;

struct WindowAccess {
  static void SetHandle(CWindow& window, WindowHandle hWnd) { window.m_hWnd = hWnd; }
};

// The thread's handle table.
CWindow* LookupWindow(WindowHandle hWnd);
// Gives `window` a new handle of this thread.
WindowHandle AddWindow(CWindow& window);

// The display side. Destroys the native window behind `hWnd`, if any; the
// display connection closes with the last one.
void DestroyNativeWindow(WindowHandle hWnd);
// The next message the display has for this thread's windows: its events in
// order, then a kWmPaint for a window that needs repainting. Never waits.
bool TakeNativeMessage(Message& message);
// Rings the display's bell while a window of ours is open; false when there
// is none to ring.
bool RingDisplayBell();

}  // namespace vorpa::platform
