// bzip2's CRC-32: polynomial 0x04C11DB7, most significant bit first, started
// at all ones and inverted at the end (the value a block header carries).
#pragma once

#include <cstddef>
#include <cstdint>

namespace vorpa::engine::encoder {

class CBlockCrc {
 public:
  void Update(const std::uint8_t* data, std::size_t size);
  // One byte repeated `count` times (a run of the RLE1 stage).
  void UpdateRun(std::uint8_t byte, std::uint32_t count);
  std::uint32_t Value() const { return ~m_nState; }

 private:
  std::uint32_t m_nState = 0xFFFFFFFFu;
};

}  // namespace vorpa::engine::encoder
