// Down to the platform: allowed. Twice<2> is instantiated here and in the
// progress room.
#include "rooms.h"

template <int N>
int fixture::Twice() {
  return 2 * N;
}
template int fixture::Twice<2>();

void fixture::NotifyWork() { PlatformWork(); }
