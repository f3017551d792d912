/*
 * Reads the system clocks afresh on each call, cutting the time of day to whole seconds.
 */
#include "platform/clock.h"

namespace vorpa::platform {

std::int64_t SecondsSince1970Now() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::seconds>(now).count();
}

SteadyTime SteadyNow() { return std::chrono::steady_clock::now(); }

}  // namespace vorpa::platform
