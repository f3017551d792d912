// One bzip2 block decoded on its own, with the verdict libbz2 gives the
// same bits re-aligned behind "BZh" and the level and closed with the end
// magic and the block's own CRC as the combined one: it checks out when
// the block decodes, its CRC holds and it ends exactly where its bits do.
// Our own decoder decides; libbz2 only where such a stream would hold a
// second block (bits behind the block that begin with a block magic).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/bit_splicer.h"
#include "engine/byte_stream.h"
#include "engine/bz2_arrays.h"
#include "engine/decoder/block_workspace.h"
#include "engine/range_output.h"

namespace vorpa::engine {

inline constexpr std::size_t kOutputChunk = std::size_t{1} << 20;

// What one worker keeps from block to block.
struct WorkerState {
  explicit WorkerState(decoder::DecoderPath decoderPath = decoder::DecoderPath::kBest)
      : path(decoderPath) {}

  decoder::DecoderPath path;
  CArrayCache cache;
  CBitWriter synthetic;
  std::unique_ptr<std::uint8_t[]> scratch =
      std::make_unique_for_overwrite<std::uint8_t[]>(kOutputChunk);
  std::unique_ptr<decoder::BlockWorkspace> workspace;  // made with the first block
};

// A candidate block as it lies in the input: `bitCount` bits of `data` (of
// `size` bytes) from bit `skip` (< 8) on, taken as one block of a stream of
// `level`.
struct BlockBits {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  int skip = 0;
  std::uint64_t bitCount = 0;
  int level = 9;
};

struct Decoded {
  bool bOk = false;
  // Verified, but its output exceeded the limit (or the output's pool) and is gone.
  bool bBig = false;
  std::uint32_t crc = 0;
};

// Checks the block out and keeps its output. `output` is cleared first: it
// holds the block's output when that fits in `limit` bytes and its pool, and
// is empty when the block does not check out or is bigger (then it is
// verified all the same, and bBig set). libbz2's failures to start raise CEngineError.
Decoded VerifyBlock(const BlockBits& block, std::size_t limit, RangeOutput& output,
                    WorkerState& state);

// Decodes a block that VerifyBlock has checked out straight into `sink`, a
// piece at a time; the sink's exceptions pass. False if it does not check
// out after all (what was written then is not to be trusted).
bool DecodeBlockInto(const BlockBits& block, platform::IByteSink& sink, WorkerState& state);

}  // namespace vorpa::engine
