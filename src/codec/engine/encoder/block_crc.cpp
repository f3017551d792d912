#include "engine/encoder/block_crc.h"

#include <array>

namespace vorpa::engine::encoder {

namespace {

// Slicing by four: table[k][b] is the CRC of byte b followed by k zero bytes.
constexpr std::array<std::array<std::uint32_t, 256>, 4> MakeTables() {
  std::array<std::array<std::uint32_t, 256>, 4> tables{};
  for (std::uint32_t b = 0; b < 256; ++b) {
    std::uint32_t crc = b << 24;
    for (int bit = 0; bit < 8; ++bit) crc = (crc << 1) ^ ((crc & 0x80000000u) ? 0x04C11DB7u : 0);
    tables[0][b] = crc;
  }
  for (std::size_t k = 1; k < 4; ++k) {
    for (std::uint32_t b = 0; b < 256; ++b) {
      const std::uint32_t prev = tables[k - 1][b];
      tables[k][b] = (prev << 8) ^ tables[0][prev >> 24];
    }
  }
  return tables;
}

constexpr auto kTables = MakeTables();

inline std::uint32_t Step(std::uint32_t state, std::uint8_t byte) {
  return (state << 8) ^ kTables[0][(state >> 24) ^ byte];
}

}  // namespace

void CBlockCrc::Update(const std::uint8_t* data, std::size_t size) {
  std::uint32_t state = m_nState;
  std::size_t i = 0;
  for (; i + 4 <= size; i += 4) {
    const std::uint32_t word =
        state ^ ((std::uint32_t{data[i]} << 24) | (std::uint32_t{data[i + 1]} << 16) |
                 (std::uint32_t{data[i + 2]} << 8) | data[i + 3]);
    state = kTables[3][word >> 24] ^ kTables[2][(word >> 16) & 0xFF] ^
            kTables[1][(word >> 8) & 0xFF] ^ kTables[0][word & 0xFF];
  }
  for (; i < size; ++i) state = Step(state, data[i]);
  m_nState = state;
}

void CBlockCrc::UpdateRun(std::uint8_t byte, std::uint32_t count) {
  std::uint32_t state = m_nState;
  for (std::uint32_t i = 0; i < count; ++i) state = Step(state, byte);
  m_nState = state;
}

}  // namespace vorpa::engine::encoder
