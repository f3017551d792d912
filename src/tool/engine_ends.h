// The parallel engine's ends on the tool's files and on a package writer:
// the adapters between the engine's byte source and sink, the platform's
// files, and the package room's sink.
#pragma once

#include "codec/byte_stream.h"
#include "codec/parallel_compressor.h"
#include "package/byte_sink.h"
#include "platform/file.h"

namespace vorpa::tool {

class CFileSource final : public engine::IByteSource {
 public:
  explicit CFileSource(platform::CFile& file) : m_file(file) {}
  std::size_t Read(void* buffer, std::size_t size) override { return m_file.Read(buffer, size); }

 private:
  platform::CFile& m_file;
};

class CFileSink final : public engine::IByteSink {
 public:
  explicit CFileSink(platform::CFile& file) : m_file(file) {}
  void Write(const void* data, std::size_t size) override { m_file.Write(data, size); }

 private:
  platform::CFile& m_file;
};

// What a package writer stores goes straight into the compressor.
class CCompressingSink final : public CByteSink {
 public:
  explicit CCompressingSink(engine::CParallelCompressor& compressor) : m_compressor(compressor) {}
  void Write(const void* data, std::size_t size) override { m_compressor.Write(data, size); }

 private:
  engine::CParallelCompressor& m_compressor;
};

}  // namespace vorpa::tool
