// Where bytes come from and go to when no particular file is meant: the
// parallel engine reads a source and writes a sink, the package writer
// stores into a sink. A file, standard output or a compressor stands behind.
#pragma once

#include <cstddef>

namespace vorpa::platform {

class IByteSource {
 public:
  virtual ~IByteSource() = default;
  // Up to `size` bytes; 0 only at the end. May raise.
  virtual std::size_t Read(void* buffer, std::size_t size) = 0;
};

class IByteSink {
 public:
  virtual ~IByteSink() = default;
  // All `size` bytes, or raises (as a file's Write does).
  virtual void Write(const void* data, std::size_t size) = 0;
  // What was written, on disk where the sink is a file; raises on failure.
  virtual void Flush() {}
};

}  // namespace vorpa::platform
