/*
 * Seeds the tables with a rough split of the alphabet, then refines tables and selectors together
 * over a fixed number of passes. A pass prices each group with the lengths the previous step left,
 * adds the group's symbols to the counts of the table it picks, and rebuilds the lengths from
 * those counts once all groups are placed. The final selectors thus rest on the lengths before the
 * last rebuild.
 */
#include "engine/encoder/table_chooser.h"

#include "engine/encoder/code_lengths.h"

namespace vorpa::engine::encoder {

namespace {

constexpr int kPasses = 4;
constexpr int kMaxCodeLength = 17;
constexpr std::uint8_t kOutside = 15;

// Table t takes a range of the alphabet (length 0 there, 15 elsewhere),
// filled from the highest table down to about an equal share each.
void SplitAlphabet(const MtfSymbols& mtf, CodingTables& out) {
  const int alphaSize = mtf.alphaSize;
  const int nTables = out.nTables;
  int left = nTables;
  auto remaining = static_cast<std::int64_t>(mtf.symbols.size());
  int begin = 0;
  while (left > 0) {
    // Dividing what is left evens out an overshoot: of 1000 symbols for 4 tables the first aims at
    // 250, and if it takes 400 the next aims at 600 / 3 = 200.
    const std::int64_t share = remaining / left;
    int end = begin - 1;
    std::int64_t taken = 0;
    while (taken < share && end < alphaSize - 1) {
      ++end;
      taken += mtf.frequencies[static_cast<std::size_t>(end)];
    }
    // Every other middle table gives its last symbol back to the next one.
    if (end > begin && left != nTables && left != 1 && ((nTables - left) % 2) == 1) {
      // With six tables this happens at left 5 and 3; end > begin ensures that the range keeps a
      // symbol.
      taken -= mtf.frequencies[static_cast<std::size_t>(end)];
      --end;
    }
    auto& lengths = out.lengths[static_cast<std::size_t>(left - 1)];
    for (int v = 0; v < alphaSize; ++v)
      lengths[static_cast<std::size_t>(v)] = (v >= begin && v <= end) ? 0 : kOutside;
    --left;
    begin = end + 1;
    remaining -= taken;
  }
}

}  // namespace

int TableCountFor(std::size_t nSymbols) {
  if (nSymbols < 200) return 2;
  if (nSymbols < 600) return 3;
  if (nSymbols < 1200) return 4;
  if (nSymbols < 2400) return 5;
  return 6;
}

void ChooseTables(const MtfSymbols& mtf, CodingTables& out) {
  const std::size_t n = mtf.symbols.size();
  const int alphaSize = mtf.alphaSize;
  out.nTables = TableCountFor(n);
  SplitAlphabet(mtf, out);
  // Rounded up, so 101 symbols make 3 groups, the last holding one.
  const std::size_t nGroups = (n + kGroupSize - 1) / kGroupSize;
  out.selectors.resize(nGroups);
  const std::uint16_t* symbols = mtf.symbols.data();
  const int nTables = out.nTables;
  std::array<std::array<std::uint32_t, kMaxAlphabet>, kMaxTables> counts;
  for (int pass = 0; pass < kPasses; ++pass) {
    // The array starts uninitialised, and counts kept from an earlier pass would distort the
    // rebuilt lengths.
    for (int t = 0; t < nTables; ++t) counts[static_cast<std::size_t>(t)].fill(0);
    // Each symbol's lengths in all tables as 16-bit lanes: a group's costs
    // (at most 50 x 17) are two sums.
    std::uint64_t low[kMaxAlphabet], high[kMaxAlphabet];
    for (int v = 0; v < alphaSize; ++v) {
      std::uint64_t lanes[kMaxTables] = {};
      for (int t = 0; t < nTables; ++t)
        lanes[t] = out.lengths[static_cast<std::size_t>(t)][static_cast<std::size_t>(v)];
      low[v] = lanes[0] | (lanes[1] << 16) | (lanes[2] << 32) | (lanes[3] << 48);
      high[v] = lanes[4] | (lanes[5] << 16);
    }
    for (std::size_t g = 0; g < nGroups; ++g) {
      const std::size_t begin = g * kGroupSize;
      const std::size_t end = begin + kGroupSize < n ? begin + kGroupSize : n;
      std::uint64_t sumLow = 0, sumHigh = 0;
      // A lane reaches at most 850, far below 65536, so no sum carries into its neighbour.
      for (std::size_t i = begin; i < end; ++i) {
        sumLow += low[symbols[i]];
        sumHigh += high[symbols[i]];
      }
      const std::uint32_t cost[kMaxTables] = {static_cast<std::uint32_t>(sumLow & 0xFFFF),
                                              static_cast<std::uint32_t>((sumLow >> 16) & 0xFFFF),
                                              static_cast<std::uint32_t>((sumLow >> 32) & 0xFFFF),
                                              static_cast<std::uint32_t>(sumLow >> 48),
                                              static_cast<std::uint32_t>(sumHigh & 0xFFFF),
                                              static_cast<std::uint32_t>(sumHigh >> 16)};
      // Lanes of tables not in use stay 0 and would win, so the search must stop at nTables.
      int best = 0;
      for (int t = 1; t < nTables; ++t) {
        if (cost[t] < cost[best]) best = t;
      }
      out.selectors[g] = static_cast<std::uint8_t>(best);
      auto& chosen = counts[static_cast<std::size_t>(best)];
      for (std::size_t i = begin; i < end; ++i) ++chosen[symbols[i]];
    }
    for (int t = 0; t < nTables; ++t) {
      // Overwrites the lengths just used for pricing, so the lanes are packed anew in the next
      // pass.
      MakeCodeLengths(counts[static_cast<std::size_t>(t)].data(), alphaSize, kMaxCodeLength,
                      out.lengths[static_cast<std::size_t>(t)].data());
    }
  }
}

}  // namespace vorpa::engine::encoder
