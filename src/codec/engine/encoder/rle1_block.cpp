/*
 * Gathers equal bytes into one open run, which Commit writes out once another byte or the length
 * limit ends it, so Close must follow the last Add.
 */
#include "engine/encoder/rle1_block.h"

namespace vorpa::engine::encoder {

void CRle1Block::Clear() {
  m_symbols.clear();
  m_crc = CBlockCrc();
  m_nByte = -1;
  m_nRun = 0;
}

void CRle1Block::Commit() {
  const auto b = static_cast<std::uint8_t>(m_nByte);
  if (m_nRun < 4) {
    m_symbols.insert(m_symbols.end(), m_nRun, b);
  } else {
    // Exactly 4 equal bytes still need a count byte, 0.
    m_symbols.insert(m_symbols.end(), 4, b);
    m_symbols.push_back(static_cast<std::uint8_t>(m_nRun - 4));
  }
}

void CRle1Block::Add(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return;
  m_crc.Update(data, size);
  std::size_t i = 0;
  if (m_nByte < 0) {
    m_nByte = data[0];
    m_nRun = 1;
    i = 1;
  }
  for (; i < size; ++i) {
    // 300 equal bytes become runs of 255 and 45, with count bytes 251 and 41.
    if (data[i] == m_nByte && m_nRun < 255) {
      ++m_nRun;
      continue;
    }
    Commit();
    m_nByte = data[i];
    m_nRun = 1;
  }
}

void CRle1Block::Close() {
  if (m_nByte >= 0) Commit();
  m_nByte = -1;
  m_nRun = 0;
}

}  // namespace vorpa::engine::encoder
