// Dialogs on Win32: a real modeless dialog from the in-memory template, its
// messages routed to the object through the dialog procedure.
#include "platform/dialog.h"

#include <string>

#include "platform/dialog_template.h"
#include "platform/win32/gdi_canvas.h"
#include "platform/win32/native_windows.h"

namespace vorpa::platform {
namespace {

HWND Native(WindowHandle hWnd) { return reinterpret_cast<HWND>(hWnd); }

// WM_INITDIALOG brings the CDialog that CreateIndirect passed as its last argument; binding it to
// the window here lets RunHandler serve the messages that follow. TRUE leaves the initial keyboard
// focus to the system.
INT_PTR CALLBACK DialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    win32::BindWindow(*reinterpret_cast<CDialog*>(lParam), hWnd);
    return TRUE;
  }
  const win32::HandlerResult handled = win32::RunHandler(hWnd, message, wParam, lParam);
  // FALSE leaves the message to the dialog manager's default handling, while TRUE reports it as
  // handled.
  if (handled.bWantsDefault) return FALSE;
  ::SetWindowLongPtrW(hWnd, DWLP_MSGRESULT, handled.result);
  return TRUE;
}

}  // namespace

bool CDialog::CreateIndirect(std::span<const std::uint8_t> dialogTemplate, CWindow* parent) {
  if (GetSafeHwnd()) return false;
  // The same checks as every backend: a header with nothing that would need
  // controls, a menu or a font.
  const auto description = ReadDialogTemplate(dialogTemplate);
  if (!description || !(description->style & kWsPopup)) return false;
  const WindowHandle hParent = parent ? parent->GetSafeHwnd() : nullptr;
  // A parent object without a window counts as no parent; of real windows only the desktop is
  // accepted.
  if (hParent && hParent != GetDesktopWindow()) return false;
  const HWND hWnd = ::CreateDialogIndirectParamW(
      win32::ThisModule(), reinterpret_cast<LPCDLGTEMPLATEW>(dialogTemplate.data()),
      Native(hParent), &DialogProc, reinterpret_cast<LPARAM>(this));
  if (!hWnd) return false;
  if (!GetSafeHwnd()) win32::BindWindow(*this, hWnd);  // WM_INITDIALOG did not come
  return true;
}

WindowHandle GetDesktopWindow() { return reinterpret_cast<WindowHandle>(::GetDesktopWindow()); }

bool IsWindow(WindowHandle hWnd) { return hWnd && ::IsWindow(Native(hWnd)); }

bool IsWindowVisible(WindowHandle hWnd) { return hWnd && ::IsWindowVisible(Native(hWnd)); }

bool GetWindowRect(WindowHandle hWnd, Rect& rect) {
  RECT native{};
  // On failure `rect` keeps what the caller had in it.
  if (!hWnd || !::GetWindowRect(Native(hWnd), &native)) return false;
  rect = {native.left, native.top, native.right, native.bottom};
  return true;
}

bool SetWindowPos(WindowHandle hWnd, WindowHandle insertAfter, int x, int y, int cx, int cy,
                  std::uint32_t flags) {
  return hWnd && ::SetWindowPos(Native(hWnd), Native(insertAfter), x, y, cx, cy, flags) != 0;
}

bool SetWindowCaption(WindowHandle hWnd, std::u16string_view caption) {
  // A view need not end in a null character, which SetWindowTextW requires, hence the copy.
  const std::u16string text(caption);
  return hWnd && ::SetWindowTextW(Native(hWnd), reinterpret_cast<const wchar_t*>(text.c_str()));
}

bool ShowWindow(WindowHandle hWnd, int command) {
  // The result tells whether the window was visible before the call, not whether the call
  // succeeded.
  return hWnd && ::ShowWindow(Native(hWnd), command) != 0;
}

bool InvalidateRect(WindowHandle hWnd, const Rect* rect, bool bErase) {
  // Win32 takes a null handle here as a request to redraw every window, so it must not get
  // through.
  if (!hWnd) return false;
  RECT native{};
  if (rect) native = {rect->left, rect->top, rect->right, rect->bottom};
  // Without a rectangle the whole client area becomes invalid.
  return ::InvalidateRect(Native(hWnd), rect ? &native : nullptr, bErase) != 0;
}

bool UpdateWindow(WindowHandle hWnd) { return hWnd && ::UpdateWindow(Native(hWnd)) != 0; }

// Gives null when the window is gone or painting could not begin; otherwise the caller owns the
// canvas.
std::unique_ptr<CCanvas> BeginWindowPaint(WindowHandle hWnd) {
  if (!IsWindow(hWnd)) return nullptr;
  auto canvas = std::make_unique<win32::CGdiCanvas>(Native(hWnd));
  if (!canvas->IsValid()) return nullptr;
  return canvas;
}

int GetSystemMetrics(int index) {
  // The index goes to Win32 unchanged, so these constants must have the system's own values; any
  // other index yields 0.
  switch (index) {
    case kSmCxDlgFrame:
    case kSmCyDlgFrame:
    case kSmCyCaption: return ::GetSystemMetrics(index);
    default: return 0;
  }
}

}  // namespace vorpa::platform
