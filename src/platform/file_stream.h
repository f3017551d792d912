// A CFile as a byte source or a byte sink: reads and writes go straight to
// the file and raise what the file raises.
#pragma once

#include "platform/byte_stream.h"
#include "platform/file.h"

namespace vorpa::platform {

class CFileSource final : public IByteSource {
 public:
  explicit CFileSource(CFile& file) : m_file(file) {}
  std::size_t Read(void* buffer, std::size_t size) override { return m_file.Read(buffer, size); }

 private:
  CFile& m_file;
};

class CFileSink final : public IByteSink {
 public:
  explicit CFileSink(CFile& file) : m_file(file) {}
  void Write(const void* data, std::size_t size) override { m_file.Write(data, size); }
  void Flush() override { m_file.Flush(); }

 private:
  CFile& m_file;
};

}  // namespace vorpa::platform
