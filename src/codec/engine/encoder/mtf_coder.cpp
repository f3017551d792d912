#include "engine/encoder/mtf_coder.h"

#include <cstring>

namespace vorpa::engine::encoder {

namespace {

// Appends a run of `zeros` zero positions in bijective base 2.
inline void PutZeroRun(std::uint32_t zeros, std::uint16_t*& out, std::uint32_t* frequencies) {
  while (zeros > 0) {
    const int digit = (zeros & 1) ? kRunA : kRunB;
    *out++ = static_cast<std::uint16_t>(digit);
    ++frequencies[digit];
    zeros = (zeros - 1 - static_cast<std::uint32_t>(digit)) >> 1;
  }
}

}  // namespace

void CodeMoveToFront(const std::vector<std::uint8_t>& block,
                     const std::vector<std::uint8_t>& lastColumn, MtfSymbols& out) {
  out.inUse.fill(false);
  out.frequencies.fill(0);
  for (const std::uint8_t b : block) out.inUse[b] = true;
  std::array<std::uint8_t, 256> rank{};
  int nInUse = 0;
  for (int b = 0; b < 256; ++b) {
    if (out.inUse[static_cast<std::size_t>(b)])
      rank[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(nInUse++);
  }
  out.nInUse = nInUse;
  out.alphaSize = nInUse + 2;
  const std::uint16_t endOfBlock = static_cast<std::uint16_t>(nInUse + 1);

  // At most one symbol per byte, and the end.
  out.symbols.resize(lastColumn.size() + 1);
  std::uint16_t* next = out.symbols.data();
  std::uint32_t* frequencies = out.frequencies.data();
  std::array<std::uint8_t, 256> list{};
  for (int i = 0; i < nInUse; ++i) list[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
  std::uint32_t zeros = 0;
  for (const std::uint8_t b : lastColumn) {
    const std::uint8_t symbol = rank[b];
    if (list[0] == symbol) {
      ++zeros;
      continue;
    }
    PutZeroRun(zeros, next, frequencies);
    zeros = 0;
    // Shift the front along until the symbol is found; it goes to the front.
    std::uint8_t carried = list[0];
    std::size_t position = 1;
    for (;;) {
      const std::uint8_t here = list[position];
      list[position] = carried;
      if (here == symbol) break;
      carried = here;
      ++position;
    }
    list[0] = symbol;
    const auto coded = static_cast<std::uint16_t>(position + 1);
    *next++ = coded;
    ++frequencies[coded];
  }
  PutZeroRun(zeros, next, frequencies);
  *next++ = endOfBlock;
  ++frequencies[endOfBlock];
  out.symbols.resize(static_cast<std::size_t>(next - out.symbols.data()));
}

}  // namespace vorpa::engine::encoder
