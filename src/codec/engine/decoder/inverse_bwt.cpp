#include "engine/decoder/inverse_bwt.h"

namespace vorpa::engine::decoder {
namespace {

constexpr std::uint32_t kRowMask = 0xFFFFFFu;

}  // namespace

void InvertTransform(BlockWorkspace& workspace) {
  const BlockSymbols& symbols = workspace.symbols;
  const std::uint32_t count = symbols.count;
  std::uint8_t* const bytes = workspace.bytes.get();
  std::uint32_t* const forward = workspace.forward.get();
  std::uint32_t* const backward = workspace.backward.get();
  std::uint32_t next[256];
  std::uint32_t sum = 0;
  for (int c = 0; c < 256; ++c) {
    next[c] = sum;
    sum += symbols.byteCounts[static_cast<std::size_t>(c)];
  }
  // Row i's last byte is the first byte of the row it is stably sorted to.
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t byte = bytes[i];
    const std::uint32_t row = next[byte]++;
    forward[row] = i | (byte << 24);
    backward[i] = row | (byte << 24);
  }
  // Forward, output k is the first byte of the row reached after k + 1
  // steps from the origin. Backward from the end holds where the cycle
  // through the origin has the block's length (always, in a real block):
  // then the row before the origin's successor is the origin itself.
  const std::uint32_t half = count / 2;
  std::uint32_t ahead = symbols.origin;
  std::uint32_t behind = symbols.origin;
  std::uint32_t k = 0;
  for (; k < half; ++k) {
    const std::uint32_t stepAhead = forward[ahead];
    const std::uint32_t stepBehind = backward[behind];
    bytes[k] = static_cast<std::uint8_t>(stepAhead >> 24);
    bytes[count - 1 - k] = static_cast<std::uint8_t>(stepBehind >> 24);
    ahead = stepAhead & kRowMask;
    behind = stepBehind & kRowMask;
  }
  if (count % 2 == 1) {  // the middle byte, taken forward
    const std::uint32_t step = forward[ahead];
    bytes[k++] = static_cast<std::uint8_t>(step >> 24);
    ahead = step & kRowMask;
  }
  // Where the chains meet both must stand on the same row.
  if (ahead == behind) return;
  // A column whose cycle through the origin is shorter: forward only.
  for (; k < count; ++k) {
    const std::uint32_t step = forward[ahead];
    bytes[k] = static_cast<std::uint8_t>(step >> 24);
    ahead = step & kRowMask;
  }
}

}  // namespace vorpa::engine::decoder
