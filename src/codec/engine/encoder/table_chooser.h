// The coding tables of a block and which one codes each group of 50
// symbols, chosen as libbz2 chooses them: 2 to 6 tables by the symbol count,
// an initial split of the alphabet by frequency, then four passes that give
// each group the strictly cheapest table (ties to the lowest) and rebuild
// the tables from what their groups hold.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/encoder/mtf_coder.h"

namespace vorpa::engine::encoder {

inline constexpr int kMaxTables = 6;
inline constexpr int kGroupSize = 50;

struct CodingTables {
  int nTables = 0;
  std::vector<std::uint8_t> selectors;  // one per group
  std::array<std::array<std::uint8_t, kMaxAlphabet>, kMaxTables> lengths{};
};

int TableCountFor(std::size_t nSymbols);

void ChooseTables(const MtfSymbols& mtf, CodingTables& out);

}  // namespace vorpa::engine::encoder
