// bzip2's block CRC: CRC-32 with the polynomial 0x04C11DB7, most
// significant bit first, eight bytes a step through eight tables.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vorpa::engine {

// `crc` goes on from a previous call; start from 0xFFFFFFFF and invert at
// the end.
std::uint32_t UpdateBlockCrc(std::uint32_t crc, const std::uint8_t* data, std::size_t size);

}  // namespace vorpa::engine
