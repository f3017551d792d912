// One Huffman table of a block, decoded as libbz2 decodes it whatever the
// code lengths: incomplete and over-subscribed tables are not refused, the
// canonical limits decide, and a code that runs past 20 bits is an error.
// Codes of up to 11 bits come from one lookup; longer ones walk the limits.
#pragma once

#include <array>
#include <cstdint>

#include "engine/decoder/bit_reader.h"

namespace vorpa::engine::decoder {

inline constexpr int kMaxAlphabet = 258;
inline constexpr int kMaxCodeLength = 20;
inline constexpr int kLookupBits = 11;

class CCodeTable {
 public:
  // `lengths` of `alphabet` symbols, each from 1 to 20.
  void Build(const std::uint8_t* lengths, int alphabet);

  // The next symbol, or -1 where libbz2 finds the code corrupt. At least 20
  // bits must be buffered.
  int Decode(CBitReader& reader) const {
    const std::uint16_t entry = m_lookup[reader.Peek(kLookupBits)];
    if (entry & kLengthMask) {
      reader.Skip(entry & kLengthMask);
      return entry >> kLengthBits;
    }
    return DecodeLong(reader);
  }

 private:
  static constexpr int kLengthBits = 4;
  static constexpr std::uint16_t kLengthMask = (1u << kLengthBits) - 1;

  int DecodeLong(CBitReader& reader) const;
  // Where the code `value` of `length` bits lands: -1 when it is longer,
  // -2 when corrupt, else the index into m_perm.
  int IndexOf(std::uint32_t value, int length) const;

  int m_nMinLength = 1;
  std::array<std::int32_t, 23> m_limit{};
  std::array<std::int32_t, 23> m_base{};
  std::array<std::uint16_t, kMaxAlphabet> m_perm{};
  // symbol << 4 | length; length 0: the long walk decides.
  std::array<std::uint16_t, std::size_t{1} << kLookupBits> m_lookup{};
};

}  // namespace vorpa::engine::decoder
