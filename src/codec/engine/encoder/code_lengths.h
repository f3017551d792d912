// Huffman code lengths as libbz2 builds them, so that equal frequencies give
// equal lengths: weights are freq << 8 (a zero counts as 1) with the depth in
// the low byte, the heap breaks ties the same way, and a tree deeper than
// `maxLength` is rebuilt from halved weights. Codes are canonical: by length,
// then by symbol.
#pragma once

#include <cstdint>

namespace vorpa::engine::encoder {

void MakeCodeLengths(const std::uint32_t* frequencies, int alphaSize, int maxLength,
                     std::uint8_t* lengths);

void AssignCodes(const std::uint8_t* lengths, int alphaSize, std::uint32_t* codes);

}  // namespace vorpa::engine::encoder
