// The buffered binary stream through which every byte of a package passes:
// one open file, one direction, a 4096-byte buffer, little-endian values and
// the string encoding of the package format. Package layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/byte_stream.h"
#include "platform/file.h"

namespace vorpa {

// Raised when loading meets the end of the data or bytes no writer makes.
// File failures come as platform::CFileException, memory as std::bad_alloc.
class CArchiveException : public std::runtime_error {
 public:
  enum class Cause { kEndOfData, kBadFormat };
  CArchiveException(Cause cause, const char* what) : std::runtime_error(what), m_cause(cause) {}
  Cause GetCause() const { return m_cause; }

 private:
  Cause m_cause;
};

class CArchiveStream {
 public:
  enum class Direction { kStore, kLoad };
  static constexpr std::size_t kBufferSize = 4096;

  // The file must stay open while the stream is used; a loading stream
  // expects it freshly opened, at its start.
  CArchiveStream(platform::CFile& file, Direction direction);
  // Storing into `sink`, which must outlive the stream.
  explicit CArchiveStream(platform::IByteSink& sink);
  // Loading from `source` read once, in order, with no length known: no
  // seek, and no check of a length against the bytes left (a string grows
  // only as its bytes arrive, so a false length reserves nothing).
  explicit CArchiveStream(platform::IByteSource& source);
  // Drops what is buffered: a destructor cannot report a failed write, so
  // storing callers call Flush.
  ~CArchiveStream() = default;
  CArchiveStream(const CArchiveStream&) = delete;
  CArchiveStream& operator=(const CArchiveStream&) = delete;

  bool IsStoring() const { return m_direction == Direction::kStore; }
  bool IsLoading() const { return m_direction == Direction::kLoad; }

  void PutByte(std::uint8_t value);
  void PutWord(std::uint16_t value);
  void PutDword(std::uint32_t value);
  void PutTime(std::int32_t value) { PutDword(static_cast<std::uint32_t>(value)); }
  void PutBlock(const void* data, std::size_t size);
  // Always the wide form.
  void PutString(std::u16string_view text);
  // Writes the buffered bytes to the file.
  void Flush();

  // Each raises kEndOfData when the file ends first.
  std::uint8_t GetByte();
  std::uint16_t GetWord();
  std::uint32_t GetDword();
  std::int32_t GetTime() { return static_cast<std::int32_t>(GetDword()); }
  // As many bytes as the file still holds, up to `size`.
  std::size_t GetBlock(void* data, std::size_t size);
  // The wide form, or the 8-bit form in the platform's ANSI code page.
  std::u16string GetString();

  // Loading: the bytes not yet got, buffered or still in the file (from a
  // source, only the buffered ones are known).
  std::uint64_t BytesLeft() const { return (m_nEnd - m_nPos) + m_nFileLeft; }
  // Raises kEndOfData unless at least `count` bytes are left, so that a
  // length read from a file reserves no memory the file cannot fill. From a
  // source it checks nothing: the reads that follow find the end.
  void RequireLeft(std::uint64_t count) const;
  // Loading: the offset in the file (or source) of the next byte to get.
  std::uint64_t Position() const {
    return m_pSource ? m_nSourceRead - (m_nEnd - m_nPos) : m_nFileLength - BytesLeft();
  }
  // Loading: passes over `count` bytes; kEndOfData when fewer are left.
  void Skip(std::uint64_t count);

 private:
  struct Length {
    bool bMarker;
    std::uint32_t nValue;
  };
  Length GetLength();
  // Appends `count` bytes to `bytes`, or raises kEndOfData.
  void GetGrowing(std::string& bytes, std::uint64_t count);
  void PutLength(std::size_t length);
  void Buffer(std::size_t count);  // at least `count` bytes buffered, or kEndOfData
  void WriteBuffer();
  void Emit(const void* data, std::size_t size);
  std::size_t ReadFile(void* data, std::size_t size);

  platform::CFile* m_pFile = nullptr;          // loading, or storing into a file
  platform::IByteSink* m_pSink = nullptr;      // storing elsewhere
  platform::IByteSource* m_pSource = nullptr;  // loading from a stream
  Direction m_direction;
  std::unique_ptr<std::uint8_t[]> m_pBuffer;
  std::size_t m_nPos = 0;  // storing: bytes buffered; loading: next byte to get
  std::size_t m_nEnd = 0;  // loading: bytes buffered
  std::uint64_t m_nFileLeft = 0;
  std::uint64_t m_nFileLength = 0;
  std::uint64_t m_nSourceRead = 0;  // from a source: bytes read from it so far
};

}  // namespace vorpa
