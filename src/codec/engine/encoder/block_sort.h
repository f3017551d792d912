// The Burrows-Wheeler transform of a block, over its cyclic rotations as
// bzip2 sorts them. A block that is not periodic has distinct rotations, so
// its sorted order, last column and origin are the same whoever sorts it:
// rotated to its least rotation (a Lyndon word), the block's suffix order is
// its rotation order, and a suffix sorter gives the answer. A periodic block
// has equal rotations, and the origin then depends on libbz2's tie order:
// such blocks are refused here and left to libbz2.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vorpa::engine::encoder {

// Whether this build has the suffix sorter (absent, every block is refused).
bool HaveBlockSort();

// The index of the block's least rotation, and whether the block is
// periodic (equal to one of its proper rotations). `doubled` holds the block
// twice over and 8 bytes more (any values): 2 * size + 8 bytes.
struct LeastRotation {
  std::size_t start = 0;
  bool bPeriodic = false;
};
LeastRotation FindLeastRotation(const std::uint8_t* doubled, std::size_t size);
// The same for a block on its own (tests).
LeastRotation FindLeastRotationOf(const std::uint8_t* block, std::size_t size);

class CBlockSorter {
 public:
  // Fills `lastColumn` (size bytes) and `origin` (the row of the rotation
  // that starts at the block's first byte). False for a periodic or empty
  // block, or when the sorter is missing.
  bool Sort(const std::vector<std::uint8_t>& block, std::vector<std::uint8_t>& lastColumn,
            std::uint32_t& origin);

 private:
  std::vector<std::uint8_t> m_doubled;
  std::vector<std::int32_t> m_suffixes;
};

}  // namespace vorpa::engine::encoder
