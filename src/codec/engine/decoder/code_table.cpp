/*
 * Turns code lengths into canonical Huffman decoding tables and walks them for codes that the
 * lookup leaves open. Build sorts the symbols by length, then derives for each length the highest
 * code and the offset into that order. It fills the lookup through IndexOf, the same test
 * DecodeLong makes, so both routes agree.
 */
#include "engine/decoder/code_table.h"

#include <algorithm>

namespace vorpa::engine::decoder {

void CCodeTable::Build(const std::uint8_t* lengths, int alphabet) {
  const int minLength = *std::min_element(lengths, lengths + alphabet);
  const int maxLength = *std::max_element(lengths, lengths + alphabet);
  m_nMinLength = minLength;
  m_perm.fill(0);
  int placed = 0;
  for (int length = minLength; length <= maxLength; ++length) {
    for (int symbol = 0; symbol < alphabet; ++symbol) {
      if (lengths[symbol] == length)
        m_perm[static_cast<std::size_t>(placed++)] = static_cast<std::uint16_t>(symbol);
    }
  }
  // Canonical limits and bases; lengths without codes, and those past the
  // longest, keep what the walk finds there (a limit of 0).
  m_base.fill(0);
  // Counted one slot up, so that after the running sums m_base[n] is the number of codes shorter
  // than n.
  for (int symbol = 0; symbol < alphabet; ++symbol) ++m_base[lengths[symbol] + 1u];
  for (std::size_t i = 1; i < m_base.size(); ++i) m_base[i] += m_base[i - 1];
  m_limit.fill(0);
  std::int32_t next = 0;
  for (int length = minLength; length <= maxLength; ++length) {
    const auto at = static_cast<std::size_t>(length);
    next += m_base[at + 1] - m_base[at];
    m_limit[at] = next - 1;
    next <<= 1;
  }
  for (int length = minLength + 1; length <= maxLength; ++length) {
    const auto at = static_cast<std::size_t>(length);
    // Lengths 1, 2, 2 give limits 0 and 3 and a base of 2 - 1 = 1 for length 2, so code 10 lands
    // at 1 and code 11 at 2.
    m_base[at] = ((m_limit[at - 1] + 1) << 1) - m_base[at];
  }
  for (std::uint32_t prefix = 0; prefix < m_lookup.size(); ++prefix) {
    std::uint16_t entry = 0;
    for (int length = minLength; length <= kLookupBits; ++length) {
      const int index = IndexOf(prefix >> (kLookupBits - length), length);
      if (index == -1) continue;
      if (index >= 0)
        entry = static_cast<std::uint16_t>(
            (m_perm[static_cast<std::size_t>(index)] << kLengthBits) | length);
      break;
    }
    // Still 0 for a code longer than 11 bits, which sends Decode to DecodeLong.
    m_lookup[prefix] = entry;
  }
}

int CCodeTable::IndexOf(std::uint32_t value, int length) const {
  const auto at = static_cast<std::size_t>(length);
  if (static_cast<std::int32_t>(value) > m_limit[at]) return -1;
  const std::int32_t index = static_cast<std::int32_t>(value) - m_base[at];
  return index < 0 || index >= kMaxAlphabet ? -2 : index;
}

// Nothing is skipped until a length fits, so on -1 the reader has not moved.
int CCodeTable::DecodeLong(CBitReader& reader) const {
  for (int length = m_nMinLength; length <= kMaxCodeLength; ++length) {
    const int index = IndexOf(reader.Peek(length), length);
    if (index == -1) continue;
    if (index < 0) return -1;
    reader.Skip(length);
    return m_perm[static_cast<std::size_t>(index)];
  }
  return -1;
}

}  // namespace vorpa::engine::decoder
