// What the dialog functions answer alike with or without a display: the
// desktop's handle, which handles are windows, the system metrics.
#include "platform/dialog.h"
#include "platform/posix/native_windows.h"

namespace vorpa::platform {

WindowHandle GetDesktopWindow() { return kDesktop; }

bool IsWindow(WindowHandle hWnd) { return hWnd && (hWnd == kDesktop || LookupWindow(hWnd)); }

int GetSystemMetrics(int index) {
  switch (index) {
    case kSmCxDlgFrame:
    case kSmCyDlgFrame: return kDlgFrame;
    case kSmCyCaption: return kCaption;
    default: return 0;
  }
}

}  // namespace vorpa::platform
