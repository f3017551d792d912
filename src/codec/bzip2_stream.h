// RAII over the bzip2 library's stream record: zeroed before the library is
// started (its default allocator), ended on every path.
#pragma once

#include <bzlib.h>

#include <cstddef>

namespace vorpa {

class CBZip2Stream {
 public:
  enum class Direction { kCompress, kDecompress };

  explicit CBZip2Stream(Direction direction) : m_direction(direction) {}
  ~CBZip2Stream() { End(); }
  CBZip2Stream(const CBZip2Stream&) = delete;
  CBZip2Stream& operator=(const CBZip2Stream&) = delete;

  int StartCompression(int blockSize);
  // Keeps the input handed over so far, so a following stream can begin
  // with the rest of a chunk.
  int StartDecompression();
  void End();
  bool IsStarted() const { return m_bStarted; }

  void HandInput(char* data, std::size_t size);
  void HandOutput(char* buffer, std::size_t size);
  bool OutputHandedOver() const { return m_record.next_out != nullptr; }

  int Compress(int action) { return BZ2_bzCompress(&m_record, action); }
  int Decompress() { return BZ2_bzDecompress(&m_record); }

  const bz_stream& Record() const { return m_record; }

 private:
  bz_stream m_record{};
  Direction m_direction;
  bool m_bStarted = false;
};

}  // namespace vorpa
