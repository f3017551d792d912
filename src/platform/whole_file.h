// A small file read whole, as the tool reads a list of its own (patterns):
// through CFile, so that the file layer's rules and its fault seam hold.
#pragma once

#include <cstddef>
#include <string>

namespace vorpa::platform {

// The bytes of the file at `path` (a pipe too, read to its end). False when
// it cannot be opened or read, or holds more than `nMaxBytes`.
bool ReadWholeFile(const std::u16string& path, std::size_t nMaxBytes, std::string& bytes);

}  // namespace vorpa::platform
