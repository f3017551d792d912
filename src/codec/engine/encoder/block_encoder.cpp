/*
 * Turns one block into its compressed bits: the sorter produces the last column, move-to-front
 * coding makes symbols of it, the chooser picks Huffman tables for groups of symbols, and the Put
 * functions write it all out. Each stage reads what earlier ones left in the encoder's members, so
 * the order of calls is fixed. The Put functions append to one shared bit stream without tags or
 * offsets, which makes their order the block's layout.
 */
#include "engine/encoder/block_encoder.h"

#include "engine/encoder/bit_output.h"
#include "engine/encoder/code_lengths.h"

namespace vorpa::engine::encoder {

namespace {

// Two levels: one bit for each range of 16 byte values, then 16 bits for each range with a used
// byte. With only 0x61 in use, ranges is 0x0200 and the one map after it is 0x4000.
void PutInUseMap(const MtfSymbols& mtf, CBitOutput& bits) {
  std::uint32_t ranges = 0;
  for (int r = 0; r < 16; ++r) {
    for (int b = 0; b < 16; ++b) {
      if (mtf.inUse[static_cast<std::size_t>(r * 16 + b)]) {
        ranges |= 1u << (15 - r);
        break;
      }
    }
  }
  bits.Put(ranges, 16);
  for (int r = 0; r < 16; ++r) {
    if ((ranges & (1u << (15 - r))) == 0) continue;
    std::uint32_t used = 0;
    for (int b = 0; b < 16; ++b) {
      if (mtf.inUse[static_cast<std::size_t>(r * 16 + b)]) used |= 1u << (15 - b);
    }
    bits.Put(used, 16);
  }
}

// Each selector as its position in a move-to-front list of the tables, in unary.
void PutSelectors(const CodingTables& tables, CBitOutput& bits) {
  bits.Put(static_cast<std::uint32_t>(tables.nTables), 3);
  bits.Put(static_cast<std::uint32_t>(tables.selectors.size()), 15);
  std::uint8_t list[kMaxTables];
  for (int t = 0; t < kMaxTables; ++t) list[t] = static_cast<std::uint8_t>(t);
  for (const std::uint8_t selector : tables.selectors) {
    int position = 0;
    std::uint8_t carried = list[0];
    // Entries passed on the way shift back by one as the search goes. Only a match ends it, so a
    // selector must be below kMaxTables. From the list 0, 1, 2, the selectors 2, 2, 0 are found at
    // 2, 0, 1 and give 110, 0, 10.
    while (carried != selector) {
      const std::uint8_t here = list[position + 1];
      list[position + 1] = carried;
      carried = here;
      ++position;
    }
    list[0] = selector;
    // position ones, then a zero (at most 5 + 1 bits).
    bits.Put(((1u << position) - 1) << 1, position + 1);
  }
}

// From a 5-bit start, each length as steps: '10' up, '11' down, '0' done.
void PutLengths(const CodingTables& tables, int alphaSize, CBitOutput& bits) {
  for (int t = 0; t < tables.nTables; ++t) {
    const auto& lengths = tables.lengths[static_cast<std::size_t>(t)];
    int current = lengths[0];
    bits.Put(static_cast<std::uint32_t>(current), 5);
    // The level carries over between symbols: lengths 5, 7, 6 give 00101, then 0, 10100, 110.
    for (int v = 0; v < alphaSize; ++v) {
      const int length = lengths[static_cast<std::size_t>(v)];
      while (current < length) {
        bits.Put(2, 2);
        ++current;
      }
      while (current > length) {
        bits.Put(3, 2);
        --current;
      }
      bits.Put(0, 1);
    }
  }
}

void PutSymbols(const MtfSymbols& mtf, const CodingTables& tables, CBitOutput& bits) {
  std::uint32_t codes[kMaxTables][kMaxAlphabet];
  for (int t = 0; t < tables.nTables; ++t)
    AssignCodes(tables.lengths[static_cast<std::size_t>(t)].data(), mtf.alphaSize, codes[t]);
  const std::size_t n = mtf.symbols.size();
  const std::uint16_t* symbols = mtf.symbols.data();
  for (std::size_t g = 0; g < tables.selectors.size(); ++g) {
    const std::size_t table = tables.selectors[g];
    const std::uint8_t* lengths = tables.lengths[table].data();
    const std::uint32_t* code = codes[table];
    const std::size_t begin = g * kGroupSize;
    // The last group may be short, so it stops at the last symbol.
    const std::size_t end = begin + kGroupSize < n ? begin + kGroupSize : n;
    for (std::size_t i = begin; i < end; ++i) bits.Put(code[symbols[i]], lengths[symbols[i]]);
  }
}

}  // namespace

bool CBlockEncoder::Encode(const CRle1Block& block, EncodedBlock& out) {
  std::uint32_t origin = 0;
  if (!m_sorter.Sort(block.Symbols(), m_lastColumn, origin)) return false;
  CodeMoveToFront(block.Symbols(), m_lastColumn, m_mtf);
  ChooseTables(m_mtf, m_tables);

  CBitOutput bits(out.bytes);
  out.bytes.reserve(block.Symbols().size() / 2 + 1024);
  bits.Put(0x3141, 16);  // the block magic, 0x314159265359
  bits.Put(0x59265359, 32);
  out.crc = block.Crc();
  bits.Put(out.crc, 32);
  bits.Put(0, 1);  // not randomised
  bits.Put(origin, 24);
  PutInUseMap(m_mtf, bits);
  PutSelectors(m_tables, bits);
  PutLengths(m_tables, m_mtf.alphaSize, bits);
  PutSymbols(m_mtf, m_tables, bits);
  // Must follow the last Put: up to 31 bits may still wait in the accumulator.
  out.nBits = bits.Finish();
  return true;
}

}  // namespace vorpa::engine::encoder
