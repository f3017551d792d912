// The body of the entropy stage's hot loop, included by each CPU path's
// file inside that path's target region, so that its copy is compiled for
// the path (the headers it uses are included before the region, portably).
#pragma once

#include <cstring>

#include "engine/decoder/symbol_loop.h"

namespace vorpa::engine::decoder {

// libbz2 refuses a zero run that needs a 22nd symbol.
inline constexpr std::uint32_t kMaxRunWeight = std::uint32_t{2} << 20;
inline constexpr int kGroupSize = 50;

// `Mtf` offers Front() and MoveToFront(index) (index >= 1), built from the
// alphabet.
template <class Mtf>
[[gnu::always_inline]] inline bool RunSymbolLoop(CBitReader& reader, const SymbolLoopInput& input,
                                                 BlockWorkspace& workspace) {
  Mtf mtf(input.alphabet, input.nInUse);
  std::uint8_t* const bytes = workspace.bytes.get();
  auto& counts = workspace.symbols.byteCounts;
  counts.fill(0);
  const int endOfBlock = input.nInUse + 1;
  std::uint32_t count = 0;
  std::uint32_t run = 0;     // the pending zero run's length
  std::uint32_t weight = 1;  // what its next symbol counts
  std::size_t group = 0;
  int left = 0;
  const CCodeTable* table = nullptr;
  for (;;) {
    if (left == 0) {
      if (group >= input.nSelectors || reader.Position() > input.limitBit) return false;
      table = &workspace.tables[workspace.selectors[group++]];
      left = kGroupSize;
    }
    --left;
    reader.Refill();
    const int symbol = table->Decode(reader);
    if (symbol < 0) return false;
    if (symbol <= 1) {
      if (weight >= kMaxRunWeight) return false;
      run += weight << symbol;
      weight <<= 1;
      continue;
    }
    if (run > 0) {
      if (run > input.nMaxBytes - count) return false;
      const std::uint8_t front = mtf.Front();
      std::memset(bytes + count, front, run);
      counts[front] += run;
      count += run;
      run = 0;
      weight = 1;
    }
    if (symbol == endOfBlock) break;
    if (count >= input.nMaxBytes) return false;
    const std::uint8_t byte = mtf.MoveToFront(symbol - 1);
    bytes[count++] = byte;
    ++counts[byte];
  }
  workspace.symbols.count = count;
  workspace.symbols.endBit = reader.Position();
  return true;
}

}  // namespace vorpa::engine::decoder
