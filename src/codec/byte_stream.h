// The parallel engine's ends: it reads from a byte source and hands what it
// makes to a byte sink, in order, on the thread that drives it. No file is
// assumed on either side.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>

namespace vorpa::engine {

class IByteSource {
 public:
  virtual ~IByteSource() = default;
  // Up to `size` bytes; 0 only at the end. May raise (the engine lets it pass).
  virtual std::size_t Read(void* buffer, std::size_t size) = 0;
};

class IByteSink {
 public:
  virtual ~IByteSink() = default;
  // All `size` bytes or an exception (the engine lets it pass).
  virtual void Write(const void* data, std::size_t size) = 0;
};

// Bytes consumed so far: input bytes taken for compression, compressed bytes
// verified for decompression. Called on the driving thread.
using ProgressCallback = std::function<void(std::uint64_t consumed)>;

// A failure of libbz2 inside the engine (out of memory, a bad parameter);
// `Code()` is the library's result code.
class CEngineError : public std::runtime_error {
 public:
  CEngineError(const char* what, int code) : std::runtime_error(what), m_nCode(code) {}
  int Code() const { return m_nCode; }

 private:
  int m_nCode;
};

// The number of workers the tool uses when not told: every online processor.
unsigned DefaultThreadCount();

}  // namespace vorpa::engine
