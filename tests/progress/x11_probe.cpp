/*
 * Finds windows by name and process id over an Xlib connection, reads their properties, geometry
 * and pixels, and sends them synthetic key and close events. The ids that FindWindow returns feed
 * the other methods. Both senders end in XSync, so the server has handled the event before the
 * caller goes on; PumpUntil and PumpFor then let this thread's windows react to it. A process-wide
 * error handler, shared by all probes, lets queries on vanished windows fail quietly.
 */
#include "x11_probe.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <thread>

#include "notify/registry.h"

namespace vorpa::test {
namespace {

// Returns -1 when the property is missing or not a CARDINAL. Xlib hands format-32 data over as an
// array of C longs, even where long has 64 bits, hence the cast.
long PidOf(Display* display, Window window) {
  Atom type;
  int format;
  unsigned long count;
  unsigned long after;
  unsigned char* data = nullptr;
  long pid = -1;
  if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), 0, 1, False,
                         XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
      data && count == 1) {
    pid = *reinterpret_cast<long*>(data);
  }
  if (data) XFree(data);
  return pid;
}

// Position of the lowest set bit: 0xff0000 gives 16, 0xff gives 0. The test of the mask itself
// ends the loop for a zero mask.
int ShiftOf(unsigned long mask) {
  int shift = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

// Another process's window may be gone between the listing and the look at
// it: that BadWindow means "not there", not a failure of the probe.
XErrorHandler g_previousHandler = nullptr;

// Xlib's default handler ends the process on an error, so BadWindow must stop here; other errors
// go on to the handler that was installed before.
int IgnoreVanishedWindows(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow) return 0;
  return g_previousHandler ? g_previousHandler(display, error) : 0;
}

}  // namespace

CX11Probe::CX11Probe() : m_pDisplay(XOpenDisplay(nullptr)) {
  const XErrorHandler previous = XSetErrorHandler(IgnoreVanishedWindows);
  // A second probe gets this same handler back as the previous one. Storing it would make the
  // handler call itself without end.
  if (previous != IgnoreVanishedWindows) g_previousHandler = previous;
}

CX11Probe::~CX11Probe() {
  if (m_pDisplay) XCloseDisplay(m_pDisplay);
}

// Needs an open display: the macros read the connection's own structure and do not check for null.
int CX11Probe::ScreenWidth() const { return DisplayWidth(m_pDisplay, DefaultScreen(m_pDisplay)); }

int CX11Probe::ScreenHeight() const { return DisplayHeight(m_pDisplay, DefaultScreen(m_pDisplay)); }

Window CX11Probe::FindWindow(const std::string& name) const { return FindWindow(name, ::getpid()); }

Window CX11Probe::FindWindow(const std::string& name, long pid) const {
  XSync(m_pDisplay, False);
  Window root;
  Window parent;
  Window* children = nullptr;
  unsigned int count = 0;
  Window found = 0;
  // This lists only direct children of the root, so a window that a window manager has reparented
  // into a frame is not found.
  if (!XQueryTree(m_pDisplay, DefaultRootWindow(m_pDisplay), &root, &parent, &children, &count)) {
    return 0;
  }
  for (unsigned int i = 0; i < count && !found; ++i) {
    char* windowName = nullptr;
    if (XFetchName(m_pDisplay, children[i], &windowName) && windowName) {
      // A window without a process id yields -1 and so never matches a real process.
      if (name == windowName && PidOf(m_pDisplay, children[i]) == pid) found = children[i];
      XFree(windowName);
    }
  }
  if (children) XFree(children);
  return found;
}

std::string CX11Probe::NetWmName(Window window) const {
  Atom type;
  int format;
  unsigned long count;
  unsigned long after;
  unsigned char* data = nullptr;
  std::string name;
  // The length counts 32-bit units, so at most 4096 bytes of the name are read. A property of
  // another type leaves the name empty.
  if (XGetWindowProperty(m_pDisplay, window, XInternAtom(m_pDisplay, "_NET_WM_NAME", False), 0,
                         1024, False, XInternAtom(m_pDisplay, "UTF8_STRING", False), &type, &format,
                         &count, &after, &data) == Success &&
      data) {
    name.assign(reinterpret_cast<char*>(data), count);
  }
  if (data) XFree(data);
  return name;
}

std::vector<Atom> CX11Probe::Protocols(Window window) const {
  Atom* protocols = nullptr;
  int count = 0;
  std::vector<Atom> result;
  if (XGetWMProtocols(m_pDisplay, window, &protocols, &count)) {
    result.assign(protocols, protocols + count);
    XFree(protocols);
  }
  return result;
}

long CX11Probe::MotifFunctions(Window window) const {
  const Atom motif = XInternAtom(m_pDisplay, "_MOTIF_WM_HINTS", False);
  Atom type;
  int format;
  unsigned long count;
  unsigned long after;
  unsigned char* data = nullptr;
  long functions = -1;
  // The count must reach 2 before hints[1] may be read. Bit 0 of the flags in hints[0] says that
  // the functions field is valid; with flags of 2, only decorations are set and the result stays
  // -1.
  if (XGetWindowProperty(m_pDisplay, window, motif, 0, 5, False, motif, &type, &format, &count,
                         &after, &data) == Success &&
      data && count >= 2) {
    const long* hints = reinterpret_cast<long*>(data);
    if (hints[0] & 1) functions = hints[1];
  }
  if (data) XFree(data);
  return functions;
}

// IsViewable also requires every ancestor to be mapped, so a mapped window inside an unmapped
// parent counts as not shown.
bool CX11Probe::IsShown(Window window) const {
  XWindowAttributes attributes;
  return XGetWindowAttributes(m_pDisplay, window, &attributes) &&
         attributes.map_state == IsViewable;
}

CX11Probe::Geometry CX11Probe::GetGeometry(Window window) const {
  XWindowAttributes attributes{};
  XGetWindowAttributes(m_pDisplay, window, &attributes);
  int x = 0;
  int y = 0;
  Window child;
  // The attributes give a position relative to the parent; translating the window's own origin
  // gives root coordinates at any nesting depth.
  XTranslateCoordinates(m_pDisplay, window, DefaultRootWindow(m_pDisplay), 0, 0, &x, &y, &child);
  return {x, y, attributes.width, attributes.height};
}

CX11Probe::Image CX11Probe::ReadImage(Window window) const {
  const Geometry geometry = GetGeometry(window);
  Image image;
  // The window must be viewable and lie within the screen; otherwise the server answers BadMatch,
  // which the handler above does not swallow.
  XImage* x = XGetImage(m_pDisplay, window, 0, 0, static_cast<unsigned>(geometry.width),
                        static_cast<unsigned>(geometry.height), AllPlanes, ZPixmap);
  if (!x) return image;
  image.width = geometry.width;
  image.height = geometry.height;
  const int red = ShiftOf(x->red_mask);
  const int green = ShiftOf(x->green_mask);
  const int blue = ShiftOf(x->blue_mask);
  for (int row = 0; row < image.height; ++row) {
    for (int column = 0; column < image.width; ++column) {
      const unsigned long pixel = XGetPixel(x, column, row);
      // Row by row, the order Image::At indexes. With a red mask of 0xff0000, pixel 0x336699 gives
      // 0x330000 >> 16 = 0x33.
      image.pixels.push_back(
          platform::Rgb(static_cast<std::uint8_t>((pixel & x->red_mask) >> red),
                        static_cast<std::uint8_t>((pixel & x->green_mask) >> green),
                        static_cast<std::uint8_t>((pixel & x->blue_mask) >> blue)));
    }
  }
  XDestroyImage(x);
  return image;
}

void CX11Probe::SendKey(Window window, unsigned long keysym) {
  XEvent event{};
  event.xkey.type = KeyPress;
  event.xkey.display = m_pDisplay;
  event.xkey.window = window;
  event.xkey.root = DefaultRootWindow(m_pDisplay);
  event.xkey.same_screen = True;
  // The modifier state stays 0, so a keysym that needs Shift arrives as its unshifted key.
  event.xkey.keycode = XKeysymToKeycode(m_pDisplay, keysym);
  XSendEvent(m_pDisplay, window, False, KeyPressMask, &event);
  XSync(m_pDisplay, False);
}

void CX11Probe::SendCloseRequest(Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(m_pDisplay, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(m_pDisplay, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server delivers the event to the client that created the window.
  XSendEvent(m_pDisplay, window, False, NoEventMask, &event);
  XSync(m_pDisplay, False);
}

bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    PumpPendingMessages();
    // Asked after each pump and before the deadline, so even a zero timeout gets one pump and one
    // check.
    if (done()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

void PumpFor(std::chrono::milliseconds period) {
  const auto end = std::chrono::steady_clock::now() + period;
  // The doubled timeout leaves the predicate to end the wait: for 50 ms it holds at 50, well
  // before the deadline at 100.
  PumpUntil([&] { return std::chrono::steady_clock::now() >= end; }, period * 2);
}

}  // namespace vorpa::test
