// Large pages on Windows need a privilege that ordinary users lack; the hint
// is not worth asking for it.
#include "platform/memory.h"

namespace vorpa::platform {

void AdviseLargeBlock(void*, std::size_t) {}

}  // namespace vorpa::platform
