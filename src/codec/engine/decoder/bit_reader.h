// Bits of a block, most significant first, from a buffer that is never read
// past its end: beyond it the reader sees zero bits, and its position says
// how far it went, so that the caller can tell the block ran over.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vorpa::engine::decoder {

class CBitReader {
 public:
  CBitReader(const std::uint8_t* data, std::size_t size) : m_pData(data), m_nSize(size) {
    Refill();
  }

  // At least 56 bits buffered afterwards.
  void Refill() {
    if (m_nNext + 8 <= m_nSize) {
      std::uint64_t word;
      std::memcpy(&word, m_pData + m_nNext, 8);
      m_bits |= FromBigEndian(word) >> m_nCount;
      // Whole bytes only; the bits loaded past them are the ones the next
      // load puts there again.
      m_nNext += static_cast<std::size_t>((63 - m_nCount) >> 3);
      m_nCount |= 56;
      return;
    }
    while (m_nCount <= 56) {
      const std::uint64_t byte = m_nNext < m_nSize ? m_pData[m_nNext] : 0u;
      m_bits |= byte << (56 - m_nCount);
      m_nCount += 8;
      ++m_nNext;
    }
  }

  // The next `count` (1 to 32) bits; at least that many must be buffered.
  std::uint32_t Peek(int count) const { return static_cast<std::uint32_t>(m_bits >> (64 - count)); }
  void Skip(int count) {
    m_bits <<= count;
    m_nCount -= count;
  }
  std::uint32_t Read(int count) {
    Refill();
    const std::uint32_t value = Peek(count);
    Skip(count);
    return value;
  }

  // Bits consumed from the buffer's start.
  std::uint64_t Position() const {
    return std::uint64_t{m_nNext} * 8 - static_cast<unsigned>(m_nCount);
  }

 private:
  static std::uint64_t FromBigEndian(std::uint64_t word) {
    if constexpr (std::endian::native == std::endian::little) return __builtin_bswap64(word);
    return word;
  }

  const std::uint8_t* m_pData;
  std::size_t m_nSize;
  std::size_t m_nNext = 0;   // the next byte to load (past the end: zero bytes)
  std::uint64_t m_bits = 0;  // left-aligned
  int m_nCount = 0;          // bits buffered
};

}  // namespace vorpa::engine::decoder
