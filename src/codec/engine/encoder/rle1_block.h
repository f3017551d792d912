// The first stage of a bzip2 block: runs of 4 to 255 equal bytes become four
// copies and a count byte (length - 4); shorter runs stay as they are. The
// caller hands over exactly one block's input (the splitter cuts it where
// libbz2 does), so every run is committed whole here and none carries over.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/encoder/block_crc.h"

namespace vorpa::engine::encoder {

class CRle1Block {
 public:
  void Clear();
  void Add(const std::uint8_t* data, std::size_t size);
  // Commits the open run; the symbols and the CRC are final afterwards.
  void Close();

  const std::vector<std::uint8_t>& Symbols() const { return m_symbols; }
  std::uint32_t Crc() const { return m_crc.Value(); }

  // The input that gives these symbols, in pieces of at most `piece` bytes.
  template <typename Sink>
  void Expand(std::size_t piece, Sink&& sink) const;

 private:
  void Commit();

  std::vector<std::uint8_t> m_symbols;
  CBlockCrc m_crc;
  int m_nByte = -1;  // the open run's byte, -1 when none is open
  std::uint32_t m_nRun = 0;
};

template <typename Sink>
void CRle1Block::Expand(std::size_t piece, Sink&& sink) const {
  std::vector<std::uint8_t> out;
  out.reserve(piece + 256);
  const std::size_t n = m_symbols.size();
  std::size_t i = 0;
  while (i < n) {
    const std::uint8_t b = m_symbols[i];
    if (i + 4 < n && m_symbols[i + 1] == b && m_symbols[i + 2] == b && m_symbols[i + 3] == b) {
      out.insert(out.end(), std::size_t{4} + m_symbols[i + 4], b);
      i += 5;
    } else {
      out.push_back(b);
      ++i;
    }
    if (out.size() >= piece) {
      sink(out.data(), out.size());
      out.clear();
    }
  }
  if (!out.empty()) sink(out.data(), out.size());
}

}  // namespace vorpa::engine::encoder
