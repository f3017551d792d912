// The display side of a build without a window (VORPA_WINDOW=OFF): no dialog
// is ever created, as when no X server can be reached, so every pipeline
// runs without its window and the beep goes to the terminal. Message-only
// windows and the queue (window.cpp) work as always.
#include "platform/dialog.h"
#include "platform/posix/native_windows.h"

namespace vorpa::platform {

void DestroyNativeWindow(WindowHandle) {}

bool TakeNativeMessage(Message&) { return false; }

bool RingDisplayBell() { return false; }

bool CDialog::CreateIndirect(std::span<const std::uint8_t>, CWindow*) { return false; }

bool IsWindowVisible(WindowHandle hWnd) { return hWnd == kDesktop; }

// The desktop has no size without a display.
bool GetWindowRect(WindowHandle, Rect&) { return false; }

bool SetWindowPos(WindowHandle, WindowHandle, int, int, int, int, std::uint32_t) { return false; }

bool SetWindowCaption(WindowHandle, std::u16string_view) { return false; }

bool ShowWindow(WindowHandle, int) { return false; }

bool InvalidateRect(WindowHandle hWnd, const Rect*, bool) { return IsWindow(hWnd); }

bool UpdateWindow(WindowHandle hWnd) { return IsWindow(hWnd); }

std::unique_ptr<CCanvas> BeginWindowPaint(WindowHandle) { return nullptr; }

}  // namespace vorpa::platform
