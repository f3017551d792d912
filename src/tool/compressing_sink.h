// What a package writer stores goes straight into the parallel compressor.
#pragma once

#include "engine/parallel_compressor.h"
#include "platform/byte_stream.h"

namespace vorpa::tool {

class CCompressingSink final : public platform::IByteSink {
 public:
  explicit CCompressingSink(engine::CParallelCompressor& compressor) : m_compressor(compressor) {}
  void Write(const void* data, std::size_t size) override { m_compressor.Write(data, size); }

 private:
  engine::CParallelCompressor& m_compressor;
};

}  // namespace vorpa::tool
