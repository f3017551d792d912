/*
 * Expands runs into a chunk buffer that is passed on whenever it fills. WriteRuns asks CChunk for
 * room, writes one run there and reports its length; Flush adds the pending bytes to the CRC and
 * pushes them. The last chunk needs a Flush of its own before Crc is read.
 */
#include "engine/decoder/run_length.h"

#include <cstring>

#include "engine/block_crc.h"
#include "engine/decoder/random_table.h"

namespace vorpa::engine::decoder {
namespace {

// Flips the lowest bit where the table's gaps say; `bytes` in text order.
void Derandomise(std::uint8_t* bytes, std::uint32_t count) {
  std::uint32_t toGo = 0;
  std::size_t gap = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (toGo == 0) {
      toGo = kRandomGaps[gap];
      gap = (gap + 1) % 512;
    }
    --toGo;
    // A gap of 5 taken up at byte 0 flips byte 3, and the next gap starts at byte 5.
    if (toGo == 1) bytes[i] ^= 1u;
  }
}

class CChunk {
 public:
  CChunk(std::uint8_t* bytes, IBlockOutput& output) : m_bytes(bytes), m_output(output) {}
  std::uint8_t* Room() {
    // Fewer than kChunkBytes are in use after this, and the buffer is longer by a whole run, so a
    // run is written without a bounds check.
    if (m_nUsed >= kChunkBytes) Flush();
    return m_bytes + m_nUsed;
  }
  void Took(std::size_t bytes) { m_nUsed += bytes; }
  void Flush() {
    if (m_nUsed == 0) return;
    m_nCrc = UpdateBlockCrc(m_nCrc, m_bytes, m_nUsed);
    m_output.Push(m_bytes, m_nUsed);
    m_nUsed = 0;
  }
  std::uint32_t Crc() const { return ~m_nCrc; }

 private:
  std::uint8_t* m_bytes;
  IBlockOutput& m_output;
  std::size_t m_nUsed = 0;
  std::uint32_t m_nCrc = 0xFFFFFFFFu;
};

}  // namespace

bool WriteRuns(BlockWorkspace& workspace, IBlockOutput& output) {
  const BlockSymbols& symbols = workspace.symbols;
  std::uint8_t* const bytes = workspace.Text();
  const std::uint32_t count = symbols.count;
  if (symbols.bRandomised) Derandomise(bytes, count);
  CChunk chunk(workspace.chunk.get(), output);
  std::uint32_t i = 0;
  while (i < count) {
    std::uint8_t* out = chunk.Room();
    const std::uint8_t byte = bytes[i];
    std::uint32_t run = 1;
    while (run < 4 && i + run < count && bytes[i + run] == byte) ++run;
    i += run;
    if (run == 4) {
      if (i == count) return false;
      run += bytes[i++];
      std::memset(out, byte, run);
    } else {
      // Three stores for any run of 1 to 3: only `run` bytes are counted, and the next write
      // covers the rest.
      out[0] = byte;
      out[1] = byte;
      out[2] = byte;
    }
    chunk.Took(run);
  }
  chunk.Flush();
  return chunk.Crc() == symbols.storedCrc;
}

}  // namespace vorpa::engine::decoder
