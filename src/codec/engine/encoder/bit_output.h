// Bits written most significant first into a byte buffer, through a 64-bit
// accumulator (the hot loop of the block's Huffman codes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vorpa::engine::encoder {

class CBitOutput {
 public:
  explicit CBitOutput(std::vector<std::uint8_t>& bytes) : m_bytes(bytes) { m_bytes.clear(); }

  // count <= 32
  void Put(std::uint32_t value, int count) {
    m_nAccumulator = (m_nAccumulator << count) | (value & ((std::uint64_t{1} << count) - 1));
    m_nPending += count;
    if (m_nPending >= 32) {
      m_nPending -= 32;
      const auto word = static_cast<std::uint32_t>(m_nAccumulator >> m_nPending);
      m_bytes.push_back(static_cast<std::uint8_t>(word >> 24));
      m_bytes.push_back(static_cast<std::uint8_t>(word >> 16));
      m_bytes.push_back(static_cast<std::uint8_t>(word >> 8));
      m_bytes.push_back(static_cast<std::uint8_t>(word));
    }
  }

  // Writes out the pending bits, the last byte padded with zeros; returns
  // how many bits were written in all.
  std::uint64_t Finish() {
    const std::uint64_t bits =
        std::uint64_t{m_bytes.size()} * 8 + static_cast<unsigned>(m_nPending);
    while (m_nPending > 0) {
      const int take = m_nPending < 8 ? m_nPending : 8;
      m_nPending -= take;
      m_bytes.push_back(static_cast<std::uint8_t>((m_nAccumulator >> m_nPending) << (8 - take)));
    }
    return bits;
  }

 private:
  std::vector<std::uint8_t>& m_bytes;
  std::uint64_t m_nAccumulator = 0;
  int m_nPending = 0;
};

}  // namespace vorpa::engine::encoder
