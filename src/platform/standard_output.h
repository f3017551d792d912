// The process's standard output as a byte sink, for data rather than text:
// no translation of line ends anywhere, every byte written or a failure.
#pragma once

#include <cstddef>

namespace vorpa::platform {

bool IsStandardOutputTerminal();

// Writes all `count` bytes; raises CFileException (with the system's error:
// a closed pipe, a full disk) when standard output takes no more.
void WriteStandardOutput(const void* data, std::size_t count);

}  // namespace vorpa::platform
