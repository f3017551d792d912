// The thread's connection to the X server, opened with the first window and
// closed with the last. Nothing is opened at load.
#pragma once

#include <X11/Xlib.h>

namespace vorpa::platform::x11 {

struct Atoms {
  Atom wmProtocols;
  Atom wmDeleteWindow;
  Atom netWmName;
  Atom netWmPid;
  Atom utf8String;
  Atom motifWmHints;
};

class CFontCache;

struct Connection {
  Display* display;
  int screen;
  Atoms atoms;
  CFontCache* pFonts;  // owned by the connection, closed before the display
};

// Opens the connection for one more window; null without a display
// (DISPLAY unset or the server unreachable).
const Connection* AcquireConnection();
// The window that acquired it is gone; the last release closes it.
void ReleaseConnection();
// The open connection, or null.
const Connection* CurrentConnection();

// Opens a connection for one query when none is open, and closes it again.
class CTemporaryConnection {
 public:
  CTemporaryConnection() : m_pConnection(AcquireConnection()) {}
  ~CTemporaryConnection() {
    if (m_pConnection) ReleaseConnection();
  }
  CTemporaryConnection(const CTemporaryConnection&) = delete;
  CTemporaryConnection& operator=(const CTemporaryConnection&) = delete;
  const Connection* Get() const { return m_pConnection; }

 private:
  const Connection* m_pConnection;
};

}  // namespace vorpa::platform::x11
