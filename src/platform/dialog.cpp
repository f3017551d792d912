// The parts of the dialog and window layer that are the same on every
// backend.
#include "platform/dialog.h"

#include <algorithm>

namespace vorpa::platform {

// Enter, Escape and a close request are sent on as kWmCommand to the dialog's own window, so OnOK
// and OnCancel are reached from one case only. Other keys fall through to CWindow, while every
// command ends here with 0, whatever its id.
LResult CDialog::WindowProc(std::uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case kWmKeyDown:
      if (wParam == kVkReturn) return SendWindowMessage(GetSafeHwnd(), kWmCommand, kIdOk, 0);
      if (wParam == kVkEscape) return SendWindowMessage(GetSafeHwnd(), kWmCommand, kIdCancel, 0);
      break;
    case kWmClose: return SendWindowMessage(GetSafeHwnd(), kWmCommand, kIdCancel, 0);
    case kWmCommand:
      if (wParam == kIdOk) OnOK();
      if (wParam == kIdCancel) OnCancel();
      return 0;
    default: break;
  }
  return CWindow::WindowProc(message, wParam, lParam);
}

void CDialog::OnOK() { DestroyWindow(); }

void CDialog::OnCancel() { DestroyWindow(); }

bool CenterWindow(WindowHandle hWnd, WindowHandle reference) {
  Rect window;
  Rect centre;
  Rect desktop;
  if (!GetWindowRect(hWnd, window) || !GetWindowRect(reference, centre) ||
      !GetWindowRect(GetDesktopWindow(), desktop)) {
    return false;
  }
  // With a reference from 0 to 1000 and a window 300 wide, left is 500 - 150 = 350.
  int left = (centre.left + centre.right) / 2 - window.Width() / 2;
  int top = (centre.top + centre.bottom) / 2 - window.Height() / 2;
  // The lower bound is applied last, so a window larger than the desktop starts at its left and
  // top edges: 1000 wide on a desktop from 0 to 800 gives min(left, -200), then 0.
  left = std::max(desktop.left, std::min(left, desktop.right - window.Width()));
  top = std::max(desktop.top, std::min(top, desktop.bottom - window.Height()));
  return SetWindowPos(hWnd, nullptr, left, top, 0, 0, kSwpNoSize | kSwpNoZOrder | kSwpNoActivate);
}

}  // namespace vorpa::platform
