// Instantiates Twice<2>, as the registry does, and Twice<3> alone.
#include "rooms.h"

template <int N>
int fixture::Twice() {
  return 2 * N;
}
template int fixture::Twice<2>();
template int fixture::Twice<3>();

void fixture::ProgressWork() {}
