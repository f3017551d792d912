// The move-to-front stage and the zero-run coding behind it. The bytes in use
// are renumbered by rank and the list starts in that order; a run of zeros is
// written in bijective base 2, low digit first (RUNA = 1, RUNB = 2); another
// position p becomes p + 1; the end of block is the number in use plus one.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vorpa::engine::encoder {

inline constexpr int kRunA = 0;
inline constexpr int kRunB = 1;
inline constexpr int kMaxAlphabet = 258;

struct MtfSymbols {
  std::array<bool, 256> inUse{};
  int nInUse = 0;
  int alphaSize = 0;                   // nInUse + 2: RUNA, RUNB, positions 1.., the end
  std::vector<std::uint16_t> symbols;  // the end of block included
  std::array<std::uint32_t, kMaxAlphabet> frequencies{};
};

// How the list is searched and moved: by bytes, in SSE2 registers (every
// x86-64), or in AVX2 registers where the CPU has them; all give the same
// symbols. kBest is the fastest this CPU has, chosen once.
enum class MtfPath { kBest, kAvx2, kSse2, kScalar };
bool HaveMoveToFrontPath(MtfPath path);

// `block` holds the block's symbols (for the bytes in use) and `lastColumn`
// its transform.
void CodeMoveToFront(const std::vector<std::uint8_t>& block,
                     const std::vector<std::uint8_t>& lastColumn, MtfSymbols& out,
                     MtfPath path = MtfPath::kBest);

}  // namespace vorpa::engine::encoder
