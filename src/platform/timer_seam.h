// Window timers under a test's control. While a CScopedTimerSeam lives, the
// timers that SetWindowTimer sets are held by it instead of the OS and never
// expire by themselves: the test lets them expire when it likes, so a timer
// of 250 ms (the progress window's reset) is tested without waiting for it.
// Only the suites' platform has the seam (VORPA_TEST_SEAMS).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/window.h"

namespace vorpa::platform {

#ifdef VORPA_TEST_SEAMS
class CScopedTimerSeam {
 public:
  CScopedTimerSeam();
  ~CScopedTimerSeam();  // the timers it holds end with it
  CScopedTimerSeam(const CScopedTimerSeam&) = delete;
  CScopedTimerSeam& operator=(const CScopedTimerSeam&) = delete;

  // The interval of timer `id` of `hWnd` while it is set; nullopt once it is
  // killed, or when it was never set.
  std::optional<std::uint32_t> IntervalOf(WindowHandle hWnd, std::uintptr_t id) const;
  // Every timer set expires once: its kWmTimer waits in the thread's queue,
  // as after a real expiry. The timers stay set until killed. Returns how
  // many messages were queued (none for a window that is gone).
  int ExpireAll() const;

 private:
  struct Timer {
    WindowHandle hWnd;
    std::uintptr_t id;
    std::uint32_t milliseconds;
  };
  friend bool SetWindowTimer(WindowHandle hWnd, std::uintptr_t id, std::uint32_t milliseconds);
  friend bool KillWindowTimer(WindowHandle hWnd, std::uintptr_t id);
  bool Set(WindowHandle hWnd, std::uintptr_t id, std::uint32_t milliseconds);
  bool Kill(WindowHandle hWnd, std::uintptr_t id);

  std::vector<Timer> m_timers;
  CScopedTimerSeam* m_previous;
};
#endif

namespace backend {
// The OS's timers, one definition per backend.
bool SetWindowTimer(WindowHandle hWnd, std::uintptr_t id, std::uint32_t milliseconds);
bool KillWindowTimer(WindowHandle hWnd, std::uintptr_t id);
}  // namespace backend

}  // namespace vorpa::platform
