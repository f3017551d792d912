// Where a storing archive stream sends its bytes when they go somewhere other
// than a file: the tool's package writer feeds them straight into a
// compressor. Package layer.
#pragma once

#include <cstddef>

namespace vorpa {

class CByteSink {
 public:
  virtual ~CByteSink() = default;
  // All `size` bytes, or raises (as a file's Write does).
  virtual void Write(const void* data, std::size_t size) = 0;
};

}  // namespace vorpa
