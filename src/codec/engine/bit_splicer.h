// Bits of bzip2 streams: reading fields at any bit offset, and a writer that
// appends runs of bits at its current phase (the splice of blocks cut out of
// one-block streams, and the re-alignment of a block into a synthetic one).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vorpa::engine {

inline constexpr std::uint64_t kBlockMagic = 0x314159265359ULL;
inline constexpr std::uint64_t kEndMagic = 0x177245385090ULL;

// `count` (at most 57) bits of `data` from bit `bit` on, most significant
// first; the caller makes sure they lie inside the buffer.
std::uint64_t ReadBits(const std::uint8_t* data, std::size_t size, std::uint64_t bit, int count);

// The combined CRC after one more block.
inline std::uint32_t CombineCrc(std::uint32_t combined, std::uint32_t block) {
  return ((combined << 1) | (combined >> 31)) ^ block;
}

class CBitWriter {
 public:
  void PutBits(std::uint64_t value, int count);  // count <= 57
  void PutByte(std::uint8_t value);
  // `count` bits of `data` from bit `bit` (any phase) on.
  void AppendBits(const std::uint8_t* data, std::uint64_t bit, std::uint64_t count);
  // Ends the last byte with zero bits.
  void PadToByte();

  // The whole bytes written so far; a partial byte stays behind.
  std::vector<std::uint8_t>& Bytes() { return m_bytes; }
  std::size_t WholeBytes() const { return m_bytes.size(); }
  // Drops the whole bytes (after the caller has written them out).
  void DropWholeBytes() { m_bytes.clear(); }

 private:
  std::vector<std::uint8_t> m_bytes;
  std::uint8_t m_nPartial = 0;  // the pending bits, left-aligned
  int m_nPhase = 0;             // how many bits of m_nPartial are pending
};

}  // namespace vorpa::engine
