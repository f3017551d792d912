// The hot loop of the entropy stage: symbols through their tables, the zero
// runs and move-to-front (the body is symbol_loop_body.h), one compiled copy
// per CPU path, chosen once.
#pragma once

#include <cstddef>
#include <cstdint>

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

using SymbolLoop = bool (*)(CBitReader& reader, const SymbolLoopInput& input,
                            BlockWorkspace& workspace);

// kBest: the fastest path this CPU runs, chosen once per process; there
// "portable" in the environment variable VORPA_DECODER_PATH forces the
// portable one (for benchmarks).
SymbolLoop SymbolLoopFor(DecoderPath path);

}  // namespace vorpa::engine::decoder
