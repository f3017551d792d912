// Hints about memory the library holds in large blocks.
#pragma once

#include <cstddef>

namespace vorpa::platform {

// Tells the system that `size` bytes at `block`, about to be filled at once,
// are best backed by large pages: a package's contents then cost a fraction
// of the page faults. Only a hint; blocks below a few megabytes are left as
// they are, and nothing fails.
void AdviseLargeBlock(void* block, std::size_t size);

}  // namespace vorpa::platform
