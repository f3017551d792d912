/*
 * Feeds the bytes of a block into a CRC state that carries on from call to call, so they must come
 * in block order.
 */
#include "engine/encoder/block_crc.h"

#include <algorithm>
#include <array>

#include "engine/block_crc.h"

namespace vorpa::engine::encoder {

void CBlockCrc::Update(const std::uint8_t* data, std::size_t size) {
  m_nState = UpdateBlockCrc(m_nState, data, size);
}

void CBlockCrc::UpdateRun(std::uint8_t byte, std::uint32_t count) {
  std::array<std::uint8_t, 256> run;
  run.fill(byte);
  while (count > 0) {
    // A run of 600 goes in as 256, 256 and 88.
    const std::uint32_t step = std::min<std::uint32_t>(count, run.size());
    m_nState = UpdateBlockCrc(m_nState, run.data(), step);
    count -= step;
  }
}

}  // namespace vorpa::engine::encoder
