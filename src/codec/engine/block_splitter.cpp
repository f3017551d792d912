/*
 * Finds block cuts by counting the symbols that runs of equal bytes take, carrying an unfinished
 * run over to the next call.
 */
#include "engine/block_splitter.h"

namespace vorpa::engine {

std::size_t CBlockSplitter::Scan(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return kNoCut;
  std::size_t i = 0;
  if (m_nByte < 0) {
    m_nByte = data[0];
    m_nRun = 1;
    i = 1;
  }
  unsigned byte = static_cast<unsigned>(m_nByte);
  std::uint32_t run = m_nRun;
  std::uint32_t symbols = m_nSymbols;
  std::size_t cut = kNoCut;
  for (; i < size; ++i) {
    const unsigned b = data[i];
    if (b == byte && run < 255) {
      ++run;
      continue;
    }
    // A run of 3 counts 3; one of 4 to 255 counts 5, four bytes and a length.
    symbols += run <= 3 ? run : 5;
    byte = b;
    run = 1;
    if (symbols >= m_nLimit) {
      m_nLastCut = symbols;
      symbols = 0;
      // The byte at the cut is already counted as the next block's first run.
      cut = i;
      break;
    }
  }
  m_nByte = static_cast<int>(byte);
  m_nRun = run;
  m_nSymbols = symbols;
  return cut;
}

}  // namespace vorpa::engine
