// libbz2 as the reference for one block, for our block encoder's tests and
// its fuzzer alike: the bits libbz2 writes for a block (from the block
// magic on, padded to a byte), and whether a block equals one of its proper
// rotations (periodic), which our encoder leaves to libbz2.
#pragma once

#include <bzlib.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/bit_splicer.h"
#include "engine/parallel_compressor.h"

namespace vorpa::test {

inline bool IsPeriodic(const std::vector<std::uint8_t>& block) {
  const std::size_t n = block.size();
  for (std::size_t p = 1; p < n; ++p) {
    if (n % p != 0) continue;
    bool bRepeats = true;
    for (std::size_t i = p; i < n && bRepeats; ++i) bRepeats = block[i] == block[i - p];
    if (bRepeats) return true;
  }
  return false;
}

// nullopt when libbz2 fails or writes no block one can find.
inline std::optional<std::vector<std::uint8_t>> Libbz2BlockBits(const std::uint8_t* input,
                                                                std::size_t size, int level,
                                                                std::uint64_t& nBits) {
  bz_stream stream{};
  if (BZ2_bzCompressInit(&stream, level, 0, 30) != BZ_OK) return std::nullopt;
  engine::OneBlockStream block;
  block.bytes.resize(size + size / 50 + 1024);
  stream.next_in = const_cast<char*>(reinterpret_cast<const char*>(input));
  stream.avail_in = static_cast<unsigned>(size);
  stream.next_out = reinterpret_cast<char*>(block.bytes.data());
  stream.avail_out = static_cast<unsigned>(block.bytes.size());
  const int finished = BZ2_bzCompress(&stream, BZ_FINISH);
  block.bytes.resize(block.bytes.size() - stream.avail_out);
  BZ2_bzCompressEnd(&stream);
  if (finished != BZ_STREAM_END || !engine::LocateBlock(block)) return std::nullopt;
  engine::CBitWriter writer;
  writer.AppendBits(block.bytes.data(), 32, block.endBit - 32);
  writer.PadToByte();
  nBits = block.endBit - 32;
  return writer.Bytes();
}

}  // namespace vorpa::test
