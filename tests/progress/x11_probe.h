// The test's own look at the X server, on its own connection: finds the
// library's windows and reads their properties and pixels back.
#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/canvas.h"

namespace vorpa::test {

class CX11Probe {
 public:
  CX11Probe();  // opens $DISPLAY; IsOpen() false without one
  ~CX11Probe();
  CX11Probe(const CX11Probe&) = delete;
  CX11Probe& operator=(const CX11Probe&) = delete;

  bool IsOpen() const { return m_pDisplay != nullptr; }
  Display* Get() const { return m_pDisplay; }
  int ScreenWidth() const;
  int ScreenHeight() const;

  // The top-level window of this process whose WM_NAME is `name`; 0 if none.
  Window FindWindow(const std::string& name) const;
  // The same of the process `pid` (the tool run as a child).
  Window FindWindow(const std::string& name, long pid) const;
  std::string NetWmName(Window window) const;
  std::vector<Atom> Protocols(Window window) const;
  // The _MOTIF_WM_HINTS functions field; -1 when unset.
  long MotifFunctions(Window window) const;
  bool IsShown(Window window) const;

  struct Geometry {
    int x, y, width, height;  // in root coordinates
  };
  Geometry GetGeometry(Window window) const;

  struct Image {
    int width = 0;
    int height = 0;
    std::vector<platform::ColorRef> pixels;
    platform::ColorRef At(int x, int y) const { return pixels[y * width + x]; }
  };
  Image ReadImage(Window window) const;

  // Sends what a user's keys and the window manager's close button send.
  void SendKey(Window window, unsigned long keysym);
  void SendCloseRequest(Window window);

 private:
  Display* m_pDisplay;
};

// Drains the thread's messages until `done` holds; false after `timeout`.
bool PumpUntil(const std::function<bool()>& done,
               std::chrono::milliseconds timeout = std::chrono::seconds(5));
// Drains the thread's messages for `period`.
void PumpFor(std::chrono::milliseconds period);

}  // namespace vorpa::test
