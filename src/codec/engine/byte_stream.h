// What the parallel engine's users see besides its byte source and sink
// (platform/byte_stream.h): its progress callback, its failure, its default
// number of workers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>

#include "platform/byte_stream.h"

namespace vorpa::engine {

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
