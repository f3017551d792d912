// Where libbz2, fed as the bzip2 tool feeds it (BZ_RUN, then BZ_FINISH with
// no input), ends its blocks at block size N. A pending run (byte c, length
// n <= 255) and S, the RLE1 symbols committed to the current block: a byte
// that does not extend the run commits it (S += n for n <= 3, else 5), starts
// a run of its own, and when S has reached M = 100,000 x N - 19 (899,981 at
// 9) the block ends just before that byte, which begins the next one. At the end of the input the
// run belongs to the last block (which may thus hold one byte).
#pragma once

#include <cstddef>
#include <cstdint>

namespace vorpa::engine {

// M at block size `level` (1 to 9), as libbz2's nblockMAX.
constexpr std::uint32_t BlockSymbolsOf(int level) {
  return 100000 * static_cast<std::uint32_t>(level) - 19;
}

class CBlockSplitter {
 public:
  static constexpr std::uint32_t kBlockSymbols = BlockSymbolsOf(9);
  static constexpr std::size_t kNoCut = static_cast<std::size_t>(-1);

  explicit CBlockSplitter(int level = 9) : m_nLimit(BlockSymbolsOf(level)) {}

  // Scans `data`. Returns kNoCut when the current block takes all of it;
  // otherwise the index of the byte that begins the next block. That byte is
  // already scanned: the next call starts behind it.
  std::size_t Scan(const std::uint8_t* data, std::size_t size);

  // RLE1 symbols committed to the current block so far.
  std::uint32_t Committed() const { return m_nSymbols; }
  // The symbols of the block the last cut ended (M to M + 4).
  std::uint32_t LastCutSymbols() const { return m_nLastCut; }
  // The symbols the current block would hold if the input ended here: those
  // committed and the pending run's (1 to 3, or 5), as bzip2 -vv prints the
  // last block's size; 0 before the first byte.
  std::uint32_t SymbolsAtEnd() const {
    return m_nByte < 0 ? 0 : m_nSymbols + (m_nRun <= 3 ? m_nRun : 5);
  }

 private:
  std::uint32_t m_nLimit;
  int m_nByte = -1;  // the pending run's byte, -1 before the first
  std::uint32_t m_nRun = 0;
  std::uint32_t m_nSymbols = 0;
  std::uint32_t m_nLastCut = 0;
};

}  // namespace vorpa::engine
