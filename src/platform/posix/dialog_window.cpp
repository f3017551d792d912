// Dialog windows on POSIX: each one an X11 top-level window, kept per thread
// beside the handle table, its events turned into the thread's messages.
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <map>
#include <memory>

#include "platform/dialog.h"
#include "platform/dialog_template.h"
#include "platform/posix/native_windows.h"
#include "platform/posix/x11_display.h"
#include "platform/posix/x11_window.h"

namespace vorpa::platform {
namespace {

// Dialog units of a template without a font, in the system font's base
// units (8 x 16 pixels): a unit is a quarter of the width, an eighth of the
// height.
constexpr int kPixelsPerUnitX = 2;
constexpr int kPixelsPerUnitY = 2;

using NativeWindows = std::map<WindowHandle, std::unique_ptr<x11::CX11Window>>;

// The map belongs to the calling thread, so a window made by another thread is not found here.
NativeWindows& Natives() {
  // The connection's state is made first so that it outlives the windows
  // when the thread ends.
  x11::CurrentConnection();
  thread_local NativeWindows windows;
  return windows;
}

x11::CX11Window* NativeOf(WindowHandle hWnd) {
  auto& natives = Natives();
  auto found = natives.find(hWnd);
  return found == natives.end() ? nullptr : found->second.get();
}

// X events carry the X window's id while the map is keyed by handle, hence the search. Null when
// the id belongs to no window of this thread.
WindowHandle HandleOf(Window window) {
  for (auto& [hWnd, native] : Natives()) {
    if (native->Id() == window) return hWnd;
  }
  return nullptr;
}

WParam VirtualKeyOf(XKeyEvent& event) {
  // Index 0 is the key without modifiers, so Shift+Enter still counts as Enter. Keys other than
  // Enter and Escape give 0, for which TranslateEvent makes no message.
  switch (XLookupKeysym(&event, 0)) {
    case XK_Return:
    case XK_KP_Enter: return kVkReturn;
    case XK_Escape: return kVkEscape;
    default: return 0;
  }
}

// True when the event becomes a message; others only change state.
bool TranslateEvent(const x11::Connection& c, XEvent& event, Message& message) {
  const WindowHandle hWnd = HandleOf(event.xany.window);
  // Events can still be queued for a window already destroyed; they are dropped.
  if (!hWnd) return false;
  switch (event.type) {
    // Only a mark: several exposures in a row end in one paint message, which TakeNativeMessage
    // makes later.
    case Expose: NativeOf(hWnd)->m_bNeedsPaint = true; return false;
    case ClientMessage:
      // The window manager's close button arrives as this request. The window stays until whoever
      // handles kWmClose destroys it.
      if (event.xclient.message_type == c.atoms.wmProtocols &&
          static_cast<Atom>(event.xclient.data.l[0]) == c.atoms.wmDeleteWindow) {
        message = {hWnd, kWmClose, 0, 0};
        return true;
      }
      return false;
    case KeyPress:
      if (const WParam key = VirtualKeyOf(event.xkey)) {
        message = {hWnd, kWmKeyDown, key, 0};
        return true;
      }
      return false;
    default: return false;
  }
}

}  // namespace

void DestroyNativeWindow(WindowHandle hWnd) { Natives().erase(hWnd); }

bool RingDisplayBell() {
  const x11::Connection* connection = x11::CurrentConnection();
  if (!connection) return false;
  XBell(connection->display, 0);
  // Xlib buffers requests; without the flush the bell could wait until some later call sends them.
  XFlush(connection->display);
  return true;
}

// Gives input and close messages before paint messages: a window is painted only once the queue
// holds no event that becomes a message. False means that nothing is waiting.
bool TakeNativeMessage(Message& message) {
  const x11::Connection* connection = x11::CurrentConnection();
  if (!connection) return false;
  // XNextEvent blocks on an empty queue, so it is called only when XPending reports an event.
  while (XPending(connection->display) > 0) {
    XEvent event;
    XNextEvent(connection->display, &event);
    if (TranslateEvent(*connection, event, message)) return true;
  }
  for (auto& [hWnd, native] : Natives()) {
    if (native->m_bNeedsPaint) {
      // Cleared before the message is handed out, so an invalidation during painting leads to
      // another paint.
      native->m_bNeedsPaint = false;
      message = {hWnd, kWmPaint, 0, 0};
      return true;
    }
  }
  return false;
}

// Builds the window from a template in memory. False, with no handle assigned, when the dialog
// already has a window, the template is unreadable or not a popup, the parent is unsuitable, or
// the X11 window cannot be made.
bool CDialog::CreateIndirect(std::span<const std::uint8_t> dialogTemplate, CWindow* parent) {
  if (GetSafeHwnd()) return false;
  const auto description = ReadDialogTemplate(dialogTemplate);
  if (!description || !(description->style & kWsPopup)) return false;
  // Owned dialogs are not offered here: the parent is the desktop or none.
  const WindowHandle hParent = parent ? parent->GetSafeHwnd() : nullptr;
  if (hParent && hParent != kDesktop) return false;

  x11::Insets frame;
  // Compared with the whole mask, so a style holding only part of its bits gets no frame.
  if ((description->style & kWsCaption) == kWsCaption) {
    frame = {kDlgFrame, kDlgFrame + kCaption, kDlgFrame, kDlgFrame};
  }
  const int left = description->x * kPixelsPerUnitX;
  const int top = description->y * kPixelsPerUnitY;
  // The template's size is that of the client area, so the frame is added outside it: cx = 100
  // gives 200 pixels plus the left and right insets. The position is the outer corner.
  const Rect outer{left, top, left + description->cx * kPixelsPerUnitX + frame.left + frame.right,
                   top + description->cy * kPixelsPerUnitY + frame.top + frame.bottom};
  // Made before AddWindow, so a failure here leaves no entry in the handle table.
  auto native = x11::CX11Window::Create(outer, frame);
  if (!native) return false;
  auto& natives = Natives();
  const WindowHandle hWnd = AddWindow(*this);
  natives.emplace(hWnd, std::move(native));
  // Shown last, when the handle already leads to the native window.
  if (description->style & kWsVisible) natives[hWnd]->Show(true);
  return true;
}

bool IsWindowVisible(WindowHandle hWnd) {
  if (hWnd == kDesktop) return true;
  const auto* native = NativeOf(hWnd);
  return native && native->IsVisible();
}

bool GetWindowRect(WindowHandle hWnd, Rect& rect) {
  if (hWnd == kDesktop) {
    // The desktop has no entry in the map; its rectangle is the size of the default screen, and
    // without a display there is none.
    x11::CTemporaryConnection connection;
    if (!connection.Get()) return false;
    Display* display = connection.Get()->display;
    const int screen = connection.Get()->screen;
    rect = {0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)};
    return true;
  }
  const auto* native = NativeOf(hWnd);
  if (!native) return false;
  rect = native->OuterRect();
  return true;
}

bool SetWindowPos(WindowHandle hWnd, WindowHandle insertAfter, int x, int y, int cx, int cy,
                  std::uint32_t flags) {
  auto* native = NativeOf(hWnd);
  if (!native) return false;
  Rect outer = native->OuterRect();
  // Moving keeps the size, and resizing then starts from the new corner. From (10, 10, 110, 60), x
  // = 50, y = 40 gives (50, 40, 150, 90), and cx = 200, cy = 80 then gives (50, 40, 250, 120).
  if (!(flags & kSwpNoMove)) outer = {x, y, x + outer.Width(), y + outer.Height()};
  if (!(flags & kSwpNoSize)) outer = {outer.left, outer.top, outer.left + cx, outer.top + cy};
  // Of the z-order requests only kHwndTop is passed on; any other `insertAfter` leaves the flag
  // false.
  native->Place(outer, !(flags & kSwpNoZOrder) && insertAfter == kHwndTop);
  return true;
}

bool SetWindowCaption(WindowHandle hWnd, std::u16string_view caption) {
  auto* native = NativeOf(hWnd);
  if (native) native->SetCaption(caption);
  return native != nullptr;
}

bool ShowWindow(WindowHandle hWnd, int command) {
  auto* native = NativeOf(hWnd);
  // Any command except kSwHide counts as showing.
  return native && native->Show(command != kSwHide);
}

// The rectangle and the erase flag are ignored: the whole window is marked for painting. The
// desktop gives true although nothing is marked.
bool InvalidateRect(WindowHandle hWnd, const Rect*, bool) {
  if (!IsWindow(hWnd)) return false;
  if (auto* native = NativeOf(hWnd)) native->m_bNeedsPaint = true;
  return true;
}

bool UpdateWindow(WindowHandle hWnd) {
  if (!IsWindow(hWnd)) return false;
  auto* native = NativeOf(hWnd);
  if (native && native->m_bNeedsPaint) {
    // Cleared first, so TakeNativeMessage does not paint the same change again. The paint is sent
    // directly and is finished on return; `native` is not used after it, as the handler may
    // destroy the window.
    native->m_bNeedsPaint = false;
    SendWindowMessage(hWnd, kWmPaint, 0, 0);
  }
  return true;
}

std::unique_ptr<CCanvas> BeginWindowPaint(WindowHandle hWnd) {
  auto* native = NativeOf(hWnd);
  // Null for a handle without a native window, the desktop included, so callers must test the
  // canvas.
  return native ? native->BeginPaint() : nullptr;
}

}  // namespace vorpa::platform
