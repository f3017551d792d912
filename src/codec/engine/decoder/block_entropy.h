// The entropy stage of one block: its header, the byte map, the Huffman
// tables and selectors, and the symbols undone through the zero runs and
// move-to-front into the last column of the sorted rotations. It fails
// wherever libbz2 finds the block corrupt.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/decoder/block_workspace.h"

namespace vorpa::engine::decoder {

// The block whose magic lies at bit `skip` of `data` (`size` bytes), of a
// stream of `level`: its last column in `workspace.bytes`, the rest in
// `workspace.symbols`. False when it fails, or runs past bit `limitBit`.
bool DecodeEntropy(const std::uint8_t* data, std::size_t size, int skip, std::uint64_t limitBit,
                   int level, BlockWorkspace& workspace);

}  // namespace vorpa::engine::decoder
