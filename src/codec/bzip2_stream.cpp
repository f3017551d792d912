#include "codec/bzip2_stream.h"

namespace vorpa {
namespace {

// The library prints nothing at verbosity 0. Where it is built without
// standard I/O it cannot print at all, and the historical 4 is kept.
#if defined(BZ_NO_STDIO)
constexpr int kDecompressVerbosity = 4;
#else
constexpr int kDecompressVerbosity = 0;
#endif

}  // namespace

int CBZip2Stream::StartCompression(int blockSize) {
  m_record = bz_stream{};
  const int result = BZ2_bzCompressInit(&m_record, blockSize, 0, 0);
  m_bStarted = result == BZ_OK;
  return result;
}

int CBZip2Stream::StartDecompression() {
  char* const pendingInput = m_record.next_in;
  const unsigned int pendingSize = m_record.avail_in;
  m_record = bz_stream{};
  const int result = BZ2_bzDecompressInit(&m_record, kDecompressVerbosity, 0);
  m_bStarted = result == BZ_OK;
  m_record.next_in = pendingInput;
  m_record.avail_in = pendingSize;
  return result;
}

void CBZip2Stream::End() {
  if (!m_bStarted) return;
  m_bStarted = false;
  if (m_direction == Direction::kCompress) {
    BZ2_bzCompressEnd(&m_record);
  } else {
    BZ2_bzDecompressEnd(&m_record);
  }
}

void CBZip2Stream::HandInput(char* data, std::size_t size) {
  m_record.next_in = data;
  m_record.avail_in = static_cast<unsigned int>(size);
}

void CBZip2Stream::HandOutput(char* buffer, std::size_t size) {
  m_record.next_out = buffer;
  m_record.avail_out = static_cast<unsigned int>(size);
}

}  // namespace vorpa
