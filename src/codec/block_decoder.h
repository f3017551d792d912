// One bzip2 block decoded by libbz2 on its own: its bits, re-aligned behind
// "BZh" and the level, closed with the end magic and the block's own CRC as
// the combined one, make a one-block stream. It checks out only with
// BZ_STREAM_END and every byte of it consumed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "codec/bit_splicer.h"
#include "codec/byte_stream.h"
#include "codec/bz2_arrays.h"

namespace vorpa::engine {

inline constexpr std::size_t kOutputChunk = std::size_t{1} << 20;

// What one worker keeps from block to block.
struct WorkerState {
  CArrayCache cache;
  CBitWriter synthetic;
  std::unique_ptr<std::uint8_t[]> scratch =
      std::make_unique_for_overwrite<std::uint8_t[]>(kOutputChunk);
};

struct RangeOutput {
  std::unique_ptr<std::uint8_t[]> bytes;
  std::size_t size = 0;
};

struct Decoded {
  bool bOk = false;
  bool bBig = false;  // verified, but its output exceeded the limit and is gone
  std::uint32_t crc = 0;
};

// Decodes `bitCount` bits of `data` from bit `skip` (< 8) on as one block of
// a stream of `level`. With `collect` the output is kept up to `limit`
// bytes; with `sink` it is written there (for a range verified before).
Decoded DecodeRange(const std::uint8_t* data, std::size_t size, int skip, std::uint64_t bitCount,
                    int level, RangeOutput* collect, std::size_t limit, platform::IByteSink* sink,
                    WorkerState& state);

}  // namespace vorpa::engine
