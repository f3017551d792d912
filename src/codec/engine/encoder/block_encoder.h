// Our bzip2 block encoder: one block's RLE1 symbols in, the block's bits out
// (block magic to the last code, no stream header), the bytes libbz2 writes
// for the same block. Keeps its arrays from block to block; one per thread.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/encoder/block_sort.h"
#include "engine/encoder/mtf_coder.h"
#include "engine/encoder/rle1_block.h"
#include "engine/encoder/table_chooser.h"

namespace vorpa::engine::encoder {

struct EncodedBlock {
  std::vector<std::uint8_t> bytes;  // the bits from bit 0, the last byte padded
  std::uint64_t nBits = 0;
  std::uint32_t crc = 0;
};

class CBlockEncoder {
 public:
  // False, with `out` unspecified, for a block this encoder leaves to libbz2
  // (a periodic one, or any when the build has no suffix sorter).
  bool Encode(const CRle1Block& block, EncodedBlock& out);

 private:
  CBlockSorter m_sorter;
  std::vector<std::uint8_t> m_lastColumn;
  MtfSymbols m_mtf;
  CodingTables m_tables;
};

}  // namespace vorpa::engine::encoder
