// Inside the POSIX backend: how the thread's handle table (window.cpp) and
// the display's windows (the X11 files) reach each other.
#pragma once

#include "platform/window.h"

namespace vorpa::platform {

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

}  // namespace vorpa::platform
