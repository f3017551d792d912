// The fonts of one X connection. A paint makes and frees its font each
// time, as GDI programs do; opening an Xft font costs far more than a GDI
// font, so the connection keeps what was opened and closes it all before
// the display itself closes.
#pragma once

#include <X11/Xft/Xft.h>

#include <vector>

#include "platform/canvas.h"

namespace vorpa::platform::x11 {

class CFontCache {
 public:
  CFontCache(Display* display, int screen) : m_pDisplay(display), m_nScreen(screen) {}
  ~CFontCache();
  CFontCache(const CFontCache&) = delete;
  CFontCache& operator=(const CFontCache&) = delete;

  // The font matching `font` (fontconfig's nearest); null when none opens.
  XftFont* Acquire(const LogFont& font);
  void Release(XftFont* font);

 private:
  struct Entry {
    LogFont key;
    XftFont* font;
    int nUsers;
  };
  static constexpr std::size_t kKeptFonts = 8;

  XftFont* Open(const LogFont& font) const;
  void CloseUnusedBeyondLimit();

  Display* m_pDisplay;
  int m_nScreen;
  std::vector<Entry> m_entries;
};

}  // namespace vorpa::platform::x11
