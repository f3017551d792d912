/*
 * Parses one block's header through a single bit reader, whose position carries from field to
 * field, so the helpers must run in stream order. The alphabet size fixes how many code lengths
 * each table has, and the group count bounds both selectors and tables. Those two go into the
 * workspace, where the symbol loop finds them when it decodes the rest of the block.
 */
#include "engine/decoder/block_entropy.h"

#include <algorithm>

#include "engine/decoder/bit_reader.h"
#include "engine/decoder/symbol_loop.h"

namespace vorpa::engine::decoder {
namespace {

constexpr std::uint64_t kBlockMagic = 0x314159265359ULL;

std::uint64_t Read48(CBitReader& reader) {
  const std::uint64_t high = reader.Read(24);
  return (high << 24) | reader.Read(24);
}

// The bytes in use, from the 16 + 16 x 16 bit map.
int ReadAlphabet(CBitReader& reader, std::uint8_t* alphabet) {
  const std::uint32_t ranges = reader.Read(16);
  int inUse = 0;
  for (int range = 0; range < 16; ++range) {
    // A clear bit means that no 16-bit map follows for this range.
    if (!(ranges & (0x8000u >> range))) continue;
    const std::uint32_t bits = reader.Read(16);
    for (int i = 0; i < 16; ++i) {
      // Range 6 with bit 1 is byte 6 x 16 + 1 = 97.
      if (bits & (0x8000u >> i)) alphabet[inUse++] = static_cast<std::uint8_t>(range * 16 + i);
    }
  }
  return inUse;
}

// The selectors, undone through their own move-to-front; more than the
// format's maximum are read and dropped, as libbz2 does.
bool ReadSelectors(CBitReader& reader, int groups, std::size_t& count, BlockWorkspace& workspace) {
  count = reader.Read(15);
  if (count < 1) return false;
  std::uint8_t order[kMaxGroups] = {0, 1, 2, 3, 4, 5};
  for (std::size_t i = 0; i < count; ++i) {
    reader.Refill();
    int index = 0;
    // A selector is a run of ones ended by a zero: from the order 0, 1, 2 the bits 110 pick group
    // 2 and leave 2, 0, 1. One Refill is enough, as at most six bits are taken.
    while (reader.Peek(1)) {
      reader.Skip(1);
      if (++index >= groups) return false;
    }
    reader.Skip(1);
    if (i >= kMaxSelectors) continue;
    const std::uint8_t group = order[index];
    for (; index > 0; --index) order[index] = order[index - 1];
    order[0] = group;
    workspace.selectors[i] = group;
  }
  count = std::min(count, kMaxSelectors);
  return true;
}

// Each table's code lengths as deltas from a 5-bit start; a length outside
// 1 to 20 fails when it is met, before the next bit.
bool ReadTables(CBitReader& reader, int groups, int alphabet, BlockWorkspace& workspace) {
  std::uint8_t lengths[kMaxAlphabet];
  for (int group = 0; group < groups; ++group) {
    int length = static_cast<int>(reader.Read(5));
    for (int symbol = 0; symbol < alphabet; ++symbol) {
      for (;;) {
        if (length < 1 || length > kMaxCodeLength) return false;
        if (!reader.Read(1)) break;
        // After a 1, a second 1 shortens and a 0 lengthens: from 5, the bits 1 0 0 give 6, and the
        // next symbol starts from there.
        length += reader.Read(1) ? -1 : 1;
      }
      lengths[symbol] = static_cast<std::uint8_t>(length);
    }
    workspace.tables[static_cast<std::size_t>(group)].Build(lengths, alphabet);
  }
  return true;
}

}  // namespace

bool DecodeEntropy(const std::uint8_t* data, std::size_t size, int skip, std::uint64_t limitBit,
                   int level, BlockWorkspace& workspace) {
  CBitReader reader(data, size);
  if (skip > 0) reader.Skip(skip);
  BlockSymbols& symbols = workspace.symbols;
  if (Read48(reader) != kBlockMagic) return false;
  symbols.storedCrc = reader.Read(32);
  symbols.bRandomised = reader.Read(1) != 0;
  symbols.origin = reader.Read(24);
  const std::uint32_t maxBytes = 100000u * static_cast<std::uint32_t>(level);
  if (symbols.origin > 10 + maxBytes) return false;
  std::uint8_t alphabet[256];
  const int inUse = ReadAlphabet(reader, alphabet);
  if (inUse == 0) return false;
  const int groups = static_cast<int>(reader.Read(3));
  if (groups < 2 || groups > kMaxGroups) return false;
  std::size_t selectors = 0;
  if (!ReadSelectors(reader, groups, selectors, workspace)) return false;
  // Two more symbols than bytes in use: zero runs take two and the end of the block one, while the
  // byte at the front of the list needs none.
  if (!ReadTables(reader, groups, inUse + 2, workspace)) return false;
  const SymbolLoopInput input{alphabet, inUse, selectors, maxBytes, limitBit};
  if (!SymbolLoopFor(workspace.path)(reader, input, workspace)) return false;
  // The inverse transform uses the origin as a row index, so it must lie below the count; this
  // also refuses an empty block.
  return symbols.origin < symbols.count;
}

}  // namespace vorpa::engine::decoder
