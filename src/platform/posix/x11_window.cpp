/*
 * Keeps one top-level X11 window whose client area is the outer rectangle less a frame. Create
 * takes a use of the thread's connection and the destructor gives it back, so the connection stays
 * open as long as the window lives. The outer size and the visibility are remembered here, while
 * the position is asked from the server. Calls that move, show or name the window end with a
 * flush, because Xlib otherwise holds requests back in its buffer.
 */
#include "platform/posix/x11_window.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "platform/posix/x11_canvas.h"
#include "platform/text.h"

namespace vorpa::platform::x11 {
namespace {

// _MOTIF_WM_HINTS: the window manager may move the window, nothing else, and
// draws a border and a title without buttons.
constexpr long kMwmHintsFunctions = 1;
constexpr long kMwmHintsDecorations = 2;
constexpr long kMwmFuncMove = 4;
constexpr long kMwmDecorBorder = 2;
constexpr long kMwmDecorTitle = 8;

void SetWindowManagerHints(const Connection& c, Window window) {
  // With this protocol set, the window manager sends a message when the user closes the window,
  // instead of cutting the client's connection.
  Atom protocols[] = {c.atoms.wmDeleteWindow};
  XSetWMProtocols(c.display, window, protocols, 1);

  // The first field says which others count: 1 | 2 = 3 makes both functions and decorations valid.
  // Xlib takes 32-bit property items as an array of long, even where long has 64 bits, so the
  // element type must stay long.
  long motif[5] = {kMwmHintsFunctions | kMwmHintsDecorations, kMwmFuncMove,
                   kMwmDecorBorder | kMwmDecorTitle, 0, 0};
  XChangeProperty(c.display, window, c.atoms.motifWmHints, c.atoms.motifWmHints, 32,
                  PropModeReplace, reinterpret_cast<unsigned char*>(motif), 5);

  long pid = static_cast<long>(::getpid());
  XChangeProperty(c.display, window, c.atoms.netWmPid, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&pid), 1);

  if (XWMHints* hints = XAllocWMHints()) {
    hints->flags = InputHint | StateHint;
    // Asks the manager to give the window the keyboard focus.
    hints->input = True;
    hints->initial_state = NormalState;
    XSetWMHints(c.display, window, hints);
    XFree(hints);
  }
  // Writable arrays, because XClassHint holds plain char pointers; Xlib copies the text to the
  // server.
  char name[] = "vorpa";
  char className[] = "Vorpa";
  XClassHint classHint{name, className};
  XSetClassHint(c.display, window, &classHint);
}

}  // namespace

// Null without a display or when no window could be made. The window is not mapped yet; Show does
// that.
std::unique_ptr<CX11Window> CX11Window::Create(const Rect& outer, const Insets& frame) {
  const Connection* connection = AcquireConnection();
  if (!connection) return nullptr;
  Display* display = connection->display;
  XSetWindowAttributes attributes{};
  attributes.background_pixmap = None;  // the paint covers the whole client area
  // On a resize the old pixels stay at the top left until the next paint, instead of being
  // discarded.
  attributes.bit_gravity = NorthWestGravity;
  attributes.event_mask = ExposureMask | KeyPressMask | StructureNotifyMask;
  // An outer width of 300 with 4 on each side gives 292. At least 1, as X refuses an empty window.
  // ClientWidth and ClientHeight must use the same sums.
  const int width = std::max(outer.Width() - frame.left - frame.right, 1);
  const int height = std::max(outer.Height() - frame.top - frame.bottom, 1);
  const Window window =
      XCreateWindow(display, RootWindow(display, connection->screen), outer.left + frame.left,
                    outer.top + frame.top, static_cast<unsigned>(width),
                    static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                    CWBackPixmap | CWBitGravity | CWEventMask, &attributes);
  if (!window) {
    // No CX11Window exists yet whose destructor would give the connection back.
    ReleaseConnection();
    return nullptr;
  }
  SetWindowManagerHints(*connection, window);
  std::unique_ptr<CX11Window> created(new CX11Window(*connection, window, frame, outer));
  created->SetFixedSize();
  return created;
}

CX11Window::CX11Window(const Connection& connection, Window window, const Insets& frame,
                       const Rect& outer)
    : m_connection(connection),
      m_window(window),
      m_frame(frame),
      m_nOuterWidth(outer.Width()),
      m_nOuterHeight(outer.Height()) {}

// The release comes last: it may close the display, after which m_connection must not be used.
CX11Window::~CX11Window() {
  XDestroyWindow(m_connection.display, m_window);
  XFlush(m_connection.display);
  ReleaseConnection();
}

int CX11Window::ClientWidth() const {
  return std::max(m_nOuterWidth - m_frame.left - m_frame.right, 1);
}

int CX11Window::ClientHeight() const {
  return std::max(m_nOuterHeight - m_frame.top - m_frame.bottom, 1);
}

// Not resizable by the user; placed where we put it (static gravity: the
// position given is the client area's, whatever frame the manager adds).
void CX11Window::SetFixedSize() {
  XSizeHints* hints = XAllocSizeHints();
  if (!hints) return;
  hints->flags = USPosition | PPosition | PMinSize | PMaxSize | PWinGravity;
  // An equal minimum and maximum is what tells the manager that the size is fixed.
  hints->min_width = hints->max_width = ClientWidth();
  hints->min_height = hints->max_height = ClientHeight();
  hints->win_gravity = StaticGravity;
  XSetWMNormalHints(m_connection.display, m_window, hints);
  XFree(hints);
}

void CX11Window::SetCaption(std::u16string_view caption) {
  // WM_NAME is Latin-1; _NET_WM_NAME carries the full text.
  std::string latin1;
  // U+00E9 is kept and U+20AC becomes '?'. Zero is replaced too, because it would end the C string
  // early.
  for (char16_t c : caption) latin1.push_back(c < 0x100 && c != 0 ? static_cast<char>(c) : '?');
  XStoreName(m_connection.display, m_window, latin1.c_str());
  const std::string utf8 = Utf16ToUtf8Lossy(caption);
  XChangeProperty(m_connection.display, m_window, m_connection.atoms.netWmName,
                  m_connection.atoms.utf8String, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(utf8.data()),
                  static_cast<int>(utf8.size()));
  XFlush(m_connection.display);
}

Rect CX11Window::OuterRect() const {
  Display* display = m_connection.display;
  int x = 0;
  int y = 0;
  Window child;
  // The manager may put the window inside a frame of its own, so its position is translated to the
  // root window. A client area at (104, 224) with a frame of 4 left and 24 on top gives (100,
  // 200).
  XTranslateCoordinates(display, m_window, RootWindow(display, m_connection.screen), 0, 0, &x, &y,
                        &child);
  const int left = x - m_frame.left;
  const int top = y - m_frame.top;
  return {left, top, left + m_nOuterWidth, top + m_nOuterHeight};
}

void CX11Window::Place(const Rect& outer, bool bRaise) {
  // Compared before the new size is stored; SetFixedSize and the client size below then work from
  // the stored one.
  const bool bResized = outer.Width() != m_nOuterWidth || outer.Height() != m_nOuterHeight;
  m_nOuterWidth = outer.Width();
  m_nOuterHeight = outer.Height();
  // The hints go first, since the manager could hold the window to the old fixed size.
  if (bResized) SetFixedSize();
  XMoveResizeWindow(m_connection.display, m_window, outer.left + m_frame.left,
                    outer.top + m_frame.top, static_cast<unsigned>(ClientWidth()),
                    static_cast<unsigned>(ClientHeight()));
  if (bRaise) XRaiseWindow(m_connection.display, m_window);
  XFlush(m_connection.display);
}

// Returns whether the window was shown before. Asking for the current state again neither maps nor
// raises it.
bool CX11Window::Show(bool bVisible) {
  const bool bWasVisible = m_bVisible;
  if (bVisible && !m_bVisible) XMapRaised(m_connection.display, m_window);
  if (!bVisible && m_bVisible) XUnmapWindow(m_connection.display, m_window);
  m_bVisible = bVisible;
  XFlush(m_connection.display);
  return bWasVisible;
}

std::unique_ptr<CCanvas> CX11Window::BeginPaint() {
  // Cleared at the start, so a request raised while the canvas is alive stays for the next paint.
  m_bNeedsPaint = false;
  // The canvas keeps the size of this moment and copies to the window when destroyed, so it has to
  // go before the window does.
  return std::make_unique<CX11Canvas>(m_connection, m_window, ClientWidth(), ClientHeight());
}

}  // namespace vorpa::platform::x11
