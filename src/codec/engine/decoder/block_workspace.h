// What one worker's decoder keeps from block to block: the arrays of the
// largest block, allocated once (about 5 MB), and the stages' results.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/decoder/code_table.h"

namespace vorpa::engine::decoder {

// Which compiled copy of the hot loop decodes: all give the same verdict
// and bytes; tests and the fuzzer force each.
enum class DecoderPath { kBest, kPortable };

inline constexpr std::uint32_t kMaxBlockBytes = 900000;
inline constexpr int kMaxGroups = 6;
inline constexpr std::size_t kMaxSelectors = 18002;  // 2 + 900000 / 50
// Pieces of the inverse transform that walk at once, and the chunks their
// bytes go to: one per piece more than the block fills.
inline constexpr int kChains = 8;
inline constexpr std::size_t kPieceChunkBytes = std::size_t{1} << 14;
inline constexpr int kPieceChunks =
    static_cast<int>(kMaxBlockBytes / kPieceChunkBytes) + kChains + 2;
// The output goes out in chunks of this size; a whole run fits past it.
inline constexpr std::size_t kChunkBytes = std::size_t{1} << 18;
inline constexpr std::size_t kLongestRun = 4 + 255;

// The block after the entropy stage: the last column of its sorted
// rotations and where its header said to start.
struct BlockSymbols {
  std::uint32_t storedCrc = 0;
  bool bRandomised = false;
  std::uint32_t origin = 0;
  std::uint32_t count = 0;
  std::array<std::uint32_t, 256> byteCounts{};
  std::uint64_t endBit = 0;  // behind the end-of-block code, from the buffer's start
};

// The pieces' chunks take the last column's place once the successors are
// built from it, and the bytes in text order take the successors' once the
// walk is done: two large arrays per worker, not three.
inline constexpr std::size_t kColumnBytes = std::max(
    std::size_t{kMaxBlockBytes}, static_cast<std::size_t>(kPieceChunks) * kPieceChunkBytes);

struct BlockWorkspace {
  explicit BlockWorkspace(DecoderPath decoderPath) : path(decoderPath) {}

  // The bytes in text order, after the inverse transform.
  std::uint8_t* Text() { return reinterpret_cast<std::uint8_t*>(forward.get()); }
  std::uint8_t* Pieces() { return bytes.get(); }

  DecoderPath path;
  // The last column; then the pieces' chunks.
  std::unique_ptr<std::uint8_t[]> bytes =
      std::make_unique_for_overwrite<std::uint8_t[]>(kColumnBytes);
  // Each row's successor with the row's first byte on top; then the text.
  std::unique_ptr<std::uint32_t[]> forward =
      std::make_unique_for_overwrite<std::uint32_t[]>(kMaxBlockBytes);
  std::array<std::int16_t, kPieceChunks> pieceLinks{};
  std::unique_ptr<std::uint8_t[]> chunk =
      std::make_unique_for_overwrite<std::uint8_t[]>(kChunkBytes + kLongestRun);
  std::array<std::uint8_t, kMaxSelectors> selectors{};
  std::array<CCodeTable, kMaxGroups> tables{};
  BlockSymbols symbols;
};

}  // namespace vorpa::engine::decoder
