#include "engine/decoder/symbol_loop.h"

#include "engine/decoder/symbol_loop_avx512.h"
#include "engine/decoder/symbol_loop_body.h"

#include <cstdlib>
#include <cstring>

namespace vorpa::engine::decoder {
namespace {

// The list as bytes; short moves by hand, long ones by memmove.
class CPortableMtf {
 public:
  CPortableMtf(const std::uint8_t* alphabet, int count) {
    std::memcpy(m_list, alphabet, static_cast<std::size_t>(count));
  }
  std::uint8_t Front() const { return m_list[0]; }
  std::uint8_t MoveToFront(int index) {
    const std::uint8_t byte = m_list[index];
    if (index < 16) {
      for (int i = index; i > 0; --i) m_list[i] = m_list[i - 1];
    } else {
      std::memmove(m_list + 1, m_list, static_cast<std::size_t>(index));
    }
    m_list[0] = byte;
    return byte;
  }

 private:
  std::uint8_t m_list[256];
};

bool PortableLoop(CBitReader& reader, const SymbolLoopInput& input, BlockWorkspace& workspace) {
  return RunSymbolLoop<CPortableMtf>(reader, input, workspace);
}

struct Path {
  SymbolLoop loop;
  const char* name;
};

Path ChoosePath() {
  const char* forced = std::getenv("VORPA_DECODER_PATH");
  if (forced && std::strcmp(forced, "portable") == 0) return {PortableLoop, "portable"};
  if (const SymbolLoop avx512 = Avx512SymbolLoop()) return {avx512, "avx512-vbmi"};
  return {PortableLoop, "portable"};
}

const Path& ChosenPath() {
  static const Path path = ChoosePath();
  return path;
}

}  // namespace

SymbolLoop SymbolLoopFor(DecoderPath path) {
  return path == DecoderPath::kPortable ? PortableLoop : ChosenPath().loop;
}
const char* BestPathName() { return ChosenPath().name; }

}  // namespace vorpa::engine::decoder
