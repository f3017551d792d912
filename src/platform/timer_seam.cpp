/*
 * Sends window timer calls to the backend or, when VORPA_TEST_SEAMS is defined, to the active
 * CScopedTimerSeam if there is one. Constructing a seam makes it active and destroying it brings
 * back the one before. The active seam keeps its timers in a list, which IntervalOf searches and
 * ExpireAll turns into queued messages.
 */
#include "platform/timer_seam.h"

#include <algorithm>
#include <utility>

namespace vorpa::platform {

#ifdef VORPA_TEST_SEAMS
namespace {

CScopedTimerSeam*& ActiveSeam() {
  static CScopedTimerSeam* seam = nullptr;
  return seam;
}

}  // namespace
#endif

bool SetWindowTimer(WindowHandle hWnd, std::uintptr_t id, std::uint32_t milliseconds) {
#ifdef VORPA_TEST_SEAMS
  if (CScopedTimerSeam* seam = ActiveSeam()) return seam->Set(hWnd, id, milliseconds);
#endif
  return backend::SetWindowTimer(hWnd, id, milliseconds);
}

bool KillWindowTimer(WindowHandle hWnd, std::uintptr_t id) {
#ifdef VORPA_TEST_SEAMS
  if (CScopedTimerSeam* seam = ActiveSeam()) return seam->Kill(hWnd, id);
#endif
  return backend::KillWindowTimer(hWnd, id);
}

#ifdef VORPA_TEST_SEAMS
CScopedTimerSeam::CScopedTimerSeam() : m_previous(std::exchange(ActiveSeam(), this)) {}

// Nested seams must end in the reverse order of their construction, as this puts back the pointer
// saved then.
CScopedTimerSeam::~CScopedTimerSeam() { ActiveSeam() = m_previous; }

std::optional<std::uint32_t> CScopedTimerSeam::IntervalOf(WindowHandle hWnd,
                                                          std::uintptr_t id) const {
  const auto found = std::find_if(m_timers.begin(), m_timers.end(), [&](const Timer& timer) {
    return timer.hWnd == hWnd && timer.id == id;
  });
  if (found == m_timers.end()) return std::nullopt;
  return found->milliseconds;
}

int CScopedTimerSeam::ExpireAll() const {
  int queued = 0;
  for (const Timer& timer : m_timers) {
    queued += PostWindowMessage(timer.hWnd, kWmTimer, timer.id, 0) ? 1 : 0;
  }
  return queued;
}

// As the OS does: a null handle sets nothing, and setting a timer again
// replaces it.
bool CScopedTimerSeam::Set(WindowHandle hWnd, std::uintptr_t id, std::uint32_t milliseconds) {
  if (!hWnd) return false;
  // Dropping the old entry first keeps at most one per window and id: 250 ms, then 100 ms for the
  // same pair leaves only 100 for IntervalOf to find.
  Kill(hWnd, id);
  m_timers.push_back({hWnd, id, milliseconds});
  return true;
}

bool CScopedTimerSeam::Kill(WindowHandle hWnd, std::uintptr_t id) {
  return std::erase_if(m_timers, [&](const Timer& timer) {
           return timer.hWnd == hWnd && timer.id == id;
         }) > 0;
}

#endif

}  // namespace vorpa::platform
