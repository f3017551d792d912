// Down to the registry: allowed. Sideways to the progress room: refused,
// whether a function of its own or a Twice that only progress instantiates;
// Twice<2>, which the registry has as well, passes, and so does getenv, the
// C library's and no room's.
#include <cstdlib>

#include "rooms.h"

void fixture::CodecWork() {
  NotifyWork();
  ProgressWork();
  static_cast<void>(Twice<2>() + Twice<3>() + (std::getenv("HOME") != nullptr));
}
