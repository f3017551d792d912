/*
 * Moves package data between typed values and a file, sink or source through one buffer. When
 * storing, the Put methods fill the buffer, WriteBuffer empties it and Emit picks the destination;
 * the last bytes leave only with Flush. When loading, the Get methods refill through ReadFile,
 * which picks the origin and keeps the count of bytes read or left. m_nPos counts held bytes in
 * one direction and marks the next byte in the other, so one object must not mix Put and Get
 * calls.
 */
#include "package/archive_stream.h"

#include <algorithm>
#include <cstring>

#include "platform/text.h"

namespace vorpa {
namespace {

// These values are escapes in a length prefix: the byte 0xFF announces a word, the word 0xFFFF
// announces a dword, and the word 0xFFFE marks a wide string. A length equal to an escape
// therefore needs the next larger form.
constexpr std::uint8_t kLongLength = 0xFF;
constexpr std::uint16_t kWideMarker = 0xFFFE;
constexpr std::uint16_t kDwordLength = 0xFFFF;

[[noreturn]] void RaiseEndOfData() {
  throw CArchiveException(CArchiveException::Cause::kEndOfData, "package ends early");
}

}  // namespace

CArchiveStream::CArchiveStream(platform::CFile& file, Direction direction)
    : m_pFile(&file),
      m_direction(direction),
      m_pBuffer(std::make_unique_for_overwrite<std::uint8_t[]>(kBufferSize)) {
  if (IsLoading()) m_nFileLeft = m_nFileLength = file.GetLength();
}

CArchiveStream::CArchiveStream(platform::IByteSink& sink)
    : m_pSink(&sink),
      m_direction(Direction::kStore),
      m_pBuffer(std::make_unique_for_overwrite<std::uint8_t[]>(kBufferSize)) {}

CArchiveStream::CArchiveStream(platform::IByteSource& source)
    : m_pSource(&source),
      m_direction(Direction::kLoad),
      m_pBuffer(std::make_unique_for_overwrite<std::uint8_t[]>(kBufferSize)) {}

void CArchiveStream::PutByte(std::uint8_t value) {
  // A full buffer is written only when another byte arrives, so m_nPos may rest at kBufferSize
  // between calls.
  if (m_nPos == kBufferSize) WriteBuffer();
  m_pBuffer[m_nPos++] = value;
}

void CArchiveStream::PutWord(std::uint16_t value) {
  PutByte(static_cast<std::uint8_t>(value));
  PutByte(static_cast<std::uint8_t>(value >> 8));
}

void CArchiveStream::PutDword(std::uint32_t value) {
  PutWord(static_cast<std::uint16_t>(value));
  PutWord(static_cast<std::uint16_t>(value >> 16));
}

void CArchiveStream::PutBlock(const void* data, std::size_t size) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  // The held bytes must go out before the new block to keep the order. With 4000 bytes held, a
  // block of 200 does not fit in the remaining 96: the 4000 are written and the 200 start a new
  // buffer.
  if (size > kBufferSize - m_nPos) {
    WriteBuffer();
    if (size >= kBufferSize) {  // straight to the file, not through the buffer
      Emit(bytes, size);
      return;
    }
  }
  if (size > 0) std::memcpy(m_pBuffer.get() + m_nPos, bytes, size);
  m_nPos += size;
}

void CArchiveStream::PutLength(std::size_t length) {
  // Lengths up to 254 take one byte, 255 to 65533 take three, and larger ones seven. For example,
  // 300 is written as FF 2C 01.
  if (length < kLongLength) {
    PutByte(static_cast<std::uint8_t>(length));
  } else if (length < kWideMarker) {
    PutByte(kLongLength);
    PutWord(static_cast<std::uint16_t>(length));
  } else {
    if (length > UINT32_MAX) {
      throw CArchiveException(CArchiveException::Cause::kBadFormat, "string too long");
    }
    PutByte(kLongLength);
    PutWord(kDwordLength);
    PutDword(static_cast<std::uint32_t>(length));
  }
}

// The length counts UTF-16 units, not bytes: "AB" becomes FF FE FF 02 41 00 42 00.
void CArchiveStream::PutString(std::u16string_view text) {
  PutByte(kLongLength);
  PutWord(kWideMarker);
  PutLength(text.size());
  for (const char16_t unit : text) PutWord(unit);
}

void CArchiveStream::Flush() {
  if (IsStoring()) WriteBuffer();
}

void CArchiveStream::WriteBuffer() {
  if (m_nPos > 0) Emit(m_pBuffer.get(), m_nPos);
  m_nPos = 0;
}

void CArchiveStream::Emit(const void* data, std::size_t size) {
  if (m_pSink) {
    m_pSink->Write(data, size);
  } else {
    m_pFile->Write(data, size);
  }
}

std::size_t CArchiveStream::ReadFile(void* data, std::size_t size) {
  if (m_pSource) {  // whole unless the source ends, as a file's read is
    auto* bytes = static_cast<std::uint8_t*>(data);
    std::size_t done = 0;
    while (done < size) {
      const std::size_t got = m_pSource->Read(bytes + done, size - done);
      if (got == 0) break;
      done += got;
    }
    m_nSourceRead += done;
    return done;
  }
  const std::size_t got = m_pFile->Read(data, size);
  // A short read is taken as the end of the file, whatever length was noted at the start. The min
  // keeps the unsigned count from wrapping if the file has grown since.
  m_nFileLeft = got < size ? 0 : m_nFileLeft - std::min<std::uint64_t>(got, m_nFileLeft);
  return got;
}

// `count` must not exceed kBufferSize, or the loop would run out of room and ask for zero bytes.
// Unread bytes move to the front first, so a word split across two reads becomes contiguous.
void CArchiveStream::Buffer(std::size_t count) {
  if (m_nEnd - m_nPos >= count) return;
  std::memmove(m_pBuffer.get(), m_pBuffer.get() + m_nPos, m_nEnd - m_nPos);
  m_nEnd -= m_nPos;
  m_nPos = 0;
  while (m_nEnd < count) {
    const std::size_t got = ReadFile(m_pBuffer.get() + m_nEnd, kBufferSize - m_nEnd);
    if (got == 0) RaiseEndOfData();
    m_nEnd += got;
  }
}

std::uint8_t CArchiveStream::GetByte() {
  Buffer(1);
  return m_pBuffer[m_nPos++];
}

std::uint16_t CArchiveStream::GetWord() {
  Buffer(2);
  const auto value = static_cast<std::uint16_t>(m_pBuffer[m_nPos] | m_pBuffer[m_nPos + 1] << 8);
  m_nPos += 2;
  return value;
}

std::uint32_t CArchiveStream::GetDword() {
  // The low word is fetched in its own statement, because the operands of | have no fixed order of
  // evaluation and the two reads must not swap.
  const std::uint32_t low = GetWord();
  return low | static_cast<std::uint32_t>(GetWord()) << 16;
}

std::size_t CArchiveStream::GetBlock(void* data, std::size_t size) {
  auto* bytes = static_cast<std::uint8_t*>(data);
  const std::size_t buffered = std::min(size, m_nEnd - m_nPos);
  if (buffered > 0) std::memcpy(bytes, m_pBuffer.get() + m_nPos, buffered);
  m_nPos += buffered;
  std::size_t done = buffered;
  if (done == size) return done;
  // The buffer is used up here, so a large remainder can go straight to the caller without
  // breaking the order. A smaller one refills the buffer, and what is not taken stays for the next
  // call.
  if (size - done >= kBufferSize) return done + ReadFile(bytes + done, size - done);
  m_nPos = m_nEnd = 0;
  m_nEnd = ReadFile(m_pBuffer.get(), kBufferSize);
  const std::size_t rest = std::min(size - done, m_nEnd);
  if (rest > 0) std::memcpy(bytes + done, m_pBuffer.get(), rest);
  m_nPos = rest;
  return done + rest;
}

void CArchiveStream::RequireLeft(std::uint64_t count) const {
  if (!m_pSource && BytesLeft() < count) RaiseEndOfData();
}

void CArchiveStream::Skip(std::uint64_t count) {
  RequireLeft(count);
  const std::size_t buffered = m_nEnd - m_nPos;
  if (count <= buffered) {
    m_nPos += static_cast<std::size_t>(count);
    return;
  }
  if (m_pSource) {  // no seek: read through
    std::uint64_t left = count - buffered;
    m_nPos = m_nEnd = 0;
    while (left > 0) {
      const auto piece = static_cast<std::size_t>(std::min<std::uint64_t>(left, kBufferSize));
      const std::size_t got = ReadFile(m_pBuffer.get(), piece);
      if (got == 0) RaiseEndOfData();
      left -= got;
    }
    return;
  }
  // Position() leaves out the buffered bytes, so it must be read before the buffer is dropped. In
  // a 10000-byte file with 4096 read and 96 got, skipping 5000 seeks to 96 + 5000 = 5096 and
  // leaves 4904.
  const std::uint64_t target = Position() + count;
  m_pFile->Seek(target);
  m_nPos = m_nEnd = 0;
  m_nFileLeft = m_nFileLength - target;
}

void CArchiveStream::GetGrowing(std::string& bytes, std::uint64_t count) {
  // From a file the length was checked against the bytes left; from a
  // source the string grows piece by piece, never ahead of its bytes.
  constexpr std::uint64_t kPiece = std::uint64_t{1} << 16;
  while (bytes.size() < count) {
    const std::size_t done = bytes.size();
    const auto piece =
        static_cast<std::size_t>(m_pSource ? std::min(count - done, kPiece) : count - done);
    bytes.resize(done + piece);
    if (GetBlock(bytes.data() + done, piece) < piece) RaiseEndOfData();
  }
}

CArchiveStream::Length CArchiveStream::GetLength() {
  const std::uint8_t byte = GetByte();
  if (byte < kLongLength) return {false, byte};
  const std::uint16_t word = GetWord();
  if (word == kWideMarker) return {true, 0};
  if (word == kDwordLength) return {false, GetDword()};
  return {false, word};
}

std::u16string CArchiveStream::GetString() {
  const Length first = GetLength();
  if (!first.bMarker) {
    RequireLeft(first.nValue);
    std::string bytes;
    GetGrowing(bytes, first.nValue);
    // The 8-bit text ends at its first zero byte. Without one, find gives npos and the min keeps
    // the whole length.
    bytes.resize(std::min(bytes.size(), bytes.find('\0')));
    return platform::AnsiToWide(bytes);
  }
  const Length second = GetLength();
  if (second.bMarker) {
    throw CArchiveException(CArchiveException::Cause::kBadFormat, "string marker twice");
  }
  // The doubling is done in 64 bits: a length of 0x80000000 units would wrap to 0 in 32 bits and
  // pass the check.
  RequireLeft(2 * std::uint64_t{second.nValue});
  std::string bytes;
  GetGrowing(bytes, 2 * std::uint64_t{second.nValue});
  std::u16string text(second.nValue, u'\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    text[i] = static_cast<char16_t>(static_cast<std::uint8_t>(bytes[2 * i]) |
                                    static_cast<std::uint8_t>(bytes[2 * i + 1]) << 8);
  }
  return text;
}

}  // namespace vorpa
