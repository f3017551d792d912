// Inside the Win32 backend: how the window procedures reach the window
// objects. Each thread keeps a table from its HWNDs to their objects, as the
// OS keeps a thread's windows.
#pragma once

#include "platform/win32/win32_api.h"
#include "platform/window.h"

namespace vorpa::platform {

struct WindowAccess {
  static void SetHandle(CWindow& window, WindowHandle hWnd) { window.m_hWnd = hWnd; }
};

namespace win32 {

CWindow* LookupWindow(HWND hWnd);
// Gives `window` the handle and enters it in the table.
void BindWindow(CWindow& window, HWND hWnd);
// Takes the handle out of the table and from its object.
void UnbindWindow(HWND hWnd);

struct HandlerResult {
  LRESULT result = 0;
  bool bWantsDefault = false;  // the object's handler left it to the system
};

// Runs the object's handler for a message the system delivered;
// WM_NCDESTROY instead unbinds the handle.
HandlerResult RunHandler(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

// The module the library's windows belong to.
HINSTANCE ThisModule();

}  // namespace win32
}  // namespace vorpa::platform
