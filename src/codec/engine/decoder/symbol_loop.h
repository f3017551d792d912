// The hot loop of the entropy stage: symbols through their tables, the zero
// runs and move-to-front. One body, compiled once per CPU path around that
// path's move-to-front list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/decoder/bit_reader.h"
#include "engine/decoder/block_workspace.h"

namespace vorpa::engine::decoder {

// What the loop needs besides the bits: the byte map and the block's limits.
struct SymbolLoopInput {
  const std::uint8_t* alphabet;  // the bytes in use, in order
  int nInUse;
  std::size_t nSelectors;
  std::uint32_t nMaxBytes;  // 100000 times the level
  std::uint64_t limitBit;
};

struct BlockWorkspace;
using SymbolLoop = bool (*)(CBitReader& reader, const SymbolLoopInput& input,
                            BlockWorkspace& workspace);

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

// kBest: the fastest path this CPU runs, chosen once per process; there
// "portable" in the environment variable VORPA_DECODER_PATH forces the
// portable one (for benchmarks).
SymbolLoop SymbolLoopFor(DecoderPath path);
// The name of the path kBest stands for.
const char* BestPathName();

}  // namespace vorpa::engine::decoder
