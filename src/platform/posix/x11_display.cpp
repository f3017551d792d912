#include "platform/posix/x11_display.h"

#include <X11/Xft/Xft.h>

#include <cstdlib>
#include <memory>

#include "platform/posix/x11_fonts.h"

namespace vorpa::platform::x11 {
namespace {

struct ThreadConnection {
  Connection connection{};
  std::unique_ptr<CFontCache> fonts;
  int nUsers = 0;
};

ThreadConnection& ThisThread() {
  thread_local ThreadConnection state;
  return state;
}

Atoms InternAtoms(Display* display) {
  return {
      XInternAtom(display, "WM_PROTOCOLS", False), XInternAtom(display, "WM_DELETE_WINDOW", False),
      XInternAtom(display, "_NET_WM_NAME", False), XInternAtom(display, "_NET_WM_PID", False),
      XInternAtom(display, "UTF8_STRING", False),  XInternAtom(display, "_MOTIF_WM_HINTS", False),
  };
}

// Xft keeps closed fonts for reuse and frees them only while the display
// closes, when the Render extension's hooks may have run already: a later
// connection then inherits stale Render state. So Xft frees a font as soon
// as it is closed, and our own cache closes them all before the display.
void KeepNoClosedFonts(Display* display) {
  if (FcPattern* defaults = FcPatternCreate()) {
    FcPatternAddInteger(defaults, XFT_MAX_UNREF_FONTS, 0);
    XftDefaultSet(display, defaults);  // takes the pattern
  }
}

// Xlib ends the process when the server goes away. The host must not die
// with our window: for our own connection the handlers return, Xlib marks it
// dead, and it is closed with its last window. Other connections get the
// handler that was there before ours. Set once, at the first connection.
XIOErrorHandler g_previousIOErrorHandler = nullptr;

int OnIOError(Display* display) {
  if (display == ThisThread().connection.display) return 0;
  return g_previousIOErrorHandler ? g_previousIOErrorHandler(display) : 0;
}

void SurviveLostServer(Display*, void*) {}

void HandleLostServers(Display* display) {
  static const bool bInstalled = [] {
    g_previousIOErrorHandler = XSetIOErrorHandler(OnIOError);
    return true;
  }();
  static_cast<void>(bInstalled);
  XSetIOErrorExitHandler(display, SurviveLostServer, nullptr);
}

}  // namespace

const Connection* AcquireConnection() {
  auto& state = ThisThread();
  if (state.nUsers == 0) {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) return nullptr;
    Display* display = XOpenDisplay(name);
    if (!display) return nullptr;
    KeepNoClosedFonts(display);
    HandleLostServers(display);
    state.fonts = std::make_unique<CFontCache>(display, DefaultScreen(display));
    state.connection = {display, DefaultScreen(display), InternAtoms(display), state.fonts.get()};
  }
  ++state.nUsers;
  return &state.connection;
}

void ReleaseConnection() {
  auto& state = ThisThread();
  if (state.nUsers == 0) return;
  if (--state.nUsers == 0) {
    state.fonts.reset();
    XCloseDisplay(state.connection.display);
    state.connection = {};
  }
}

const Connection* CurrentConnection() {
  auto& state = ThisThread();
  return state.nUsers > 0 ? &state.connection : nullptr;
}

}  // namespace vorpa::platform::x11
