/*
 * Supplies the plain C++ symbol loop and picks the loop for a block: the portable one when told
 * to, otherwise the choice that ChooseLoop makes once from the environment and the CPU.
 */
#include "engine/decoder/symbol_loop.h"

#include <cstdlib>
#include <cstring>

#include "engine/decoder/symbol_loop_avx512.h"
#include "engine/decoder/symbol_loop_body.h"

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
      // Runs downward so that each byte is copied before it is overwritten: index 2 turns a b c
      // into c a b.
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

SymbolLoop ChooseLoop() {
  const char* forced = std::getenv("VORPA_DECODER_PATH");
  if (forced && std::strcmp(forced, "portable") == 0) return PortableLoop;
  // Null where the CPU or the build lacks the vector path.
  if (const SymbolLoop avx512 = Avx512SymbolLoop()) return avx512;
  return PortableLoop;
}

SymbolLoop BestLoop() {
  // Initialised once even with several threads, so later changes to the variable have no effect.
  static const SymbolLoop loop = ChooseLoop();
  return loop;
}

}  // namespace

SymbolLoop SymbolLoopFor(DecoderPath path) {
  return path == DecoderPath::kPortable ? PortableLoop : BestLoop();
}

}  // namespace vorpa::engine::decoder
