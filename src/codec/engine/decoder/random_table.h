// The randomised blocks of old bzip2 (0.9): the format's 512 gaps between
// the bytes whose lowest bit was flipped.
#pragma once

#include <cstdint>

namespace vorpa::engine::decoder {

extern const std::uint16_t kRandomGaps[512];

}  // namespace vorpa::engine::decoder
