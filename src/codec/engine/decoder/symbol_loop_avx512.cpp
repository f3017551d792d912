/*
 * Runs the shared symbol loop with a move-to-front list held in four 64-byte registers, so that a
 * move shifts whole registers instead of single bytes. The loop's template is instantiated on
 * CAvx512Mtf inside the region compiled for the extra instructions. Avx512SymbolLoop lies outside
 * that region and asks the CPU before it hands the loop out.
 */
#include "engine/decoder/symbol_loop_avx512.h"

#if defined(__x86_64__) && !defined(_WIN32) && (defined(__GNUC__) || defined(__clang__))
#define VORPA_DECODER_AVX512 1
#endif

#ifdef VORPA_DECODER_AVX512

#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "engine/decoder/bit_reader.h"
#include "engine/decoder/block_workspace.h"

#ifdef __clang__
#pragma clang attribute push(__attribute__((target("avx512f,avx512bw,avx512vbmi,bmi2"))), \
                             apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f,avx512bw,avx512vbmi,bmi2")
// GCC 12's own intrinsics start from an undefined register and then warn.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "engine/decoder/symbol_loop_body.h"

namespace vorpa::engine::decoder {
namespace {

class CAvx512Mtf {
 public:
  CAvx512Mtf(const std::uint8_t* alphabet, int count) {
    alignas(64) std::uint8_t list[256] = {};
    std::memcpy(list, alphabet, static_cast<std::size_t>(count));
    // This load needs 64-byte alignment, hence the alignas on the arrays.
    for (int i = 0; i < 4; ++i) m_list[i] = _mm512_load_si512(list + 64 * i);
    alignas(64) std::uint8_t back[64];
    alignas(64) std::uint8_t carry[64];
    for (int i = 0; i < 64; ++i) {
      back[i] = static_cast<std::uint8_t>((i + 63) & 63);
      // Indices 0 to 63 name the first register and 64 to 127 the second: lane 0 takes 63, the
      // first one's last byte, and lane 1 takes 64, the second one's first.
      carry[i] = static_cast<std::uint8_t>(63 + i);
    }
    m_back = _mm512_load_si512(back);
    m_carry = _mm512_load_si512(carry);
  }

  std::uint8_t Front() const { return Low(m_list[0]); }

  std::uint8_t MoveToFront(int index) {
    std::uint8_t byte;
    if (index < 64) {
      byte = Low(_mm512_permutexvar_epi8(_mm512_set1_epi8(static_cast<char>(index)), m_list[0]));
      const __m512i shifted = _mm512_permutexvar_epi8(m_back, m_list[0]);
      // For index 3 the mask covers lanes 0 to 3 and the rest stay. Lane 0 holds the wrapped last
      // byte until the final step replaces it.
      m_list[0] = _mm512_mask_mov_epi8(m_list[0],
                                       _bzhi_u64(~0ull, static_cast<unsigned>(index) + 1), shifted);
    } else {
      // Bit 7 chooses the register pair, the lower seven bits the byte in it: 200 is byte 72 of
      // the second pair, lane 8 of m_list[3].
      const __m512i at = _mm512_set1_epi8(static_cast<char>(index & 127));
      byte = Low(index & 128 ? _mm512_permutex2var_epi8(m_list[2], at, m_list[3])
                             : _mm512_permutex2var_epi8(m_list[0], at, m_list[1]));
      // Each register takes the last byte of the one before it.
      __m512i shifted[4];
      shifted[0] = _mm512_permutexvar_epi8(m_back, m_list[0]);
      for (int i = 1; i < 4; ++i) {
        // Computed for all registers before one is stored, since each needs the old last byte of
        // its predecessor.
        shifted[i] = _mm512_permutex2var_epi8(m_list[i - 1], m_carry, m_list[i]);
      }
      for (int i = 0; i < 4; ++i) {
        // Index 100 moves 101 bytes: 64 lanes of the first register, 37 of the second, then the
        // loop ends.
        const int moved = index + 1 - 64 * i;
        if (moved <= 0) break;
        const unsigned lanes = moved > 64 ? 64u : static_cast<unsigned>(moved);
        m_list[i] = _mm512_mask_mov_epi8(m_list[i], _bzhi_u64(~0ull, lanes), shifted[i]);
      }
    }
    m_list[0] = _mm512_mask_set1_epi8(m_list[0], 1, static_cast<char>(byte));
    return byte;
  }

 private:
  static std::uint8_t Low(__m512i v) {
    return static_cast<std::uint8_t>(_mm_cvtsi128_si32(_mm512_castsi512_si128(v)));
  }

  __m512i m_list[4];
  __m512i m_back;   // lane i takes lane i - 1
  __m512i m_carry;  // the same across two registers
};

bool Avx512Loop(CBitReader& reader, const SymbolLoopInput& input, BlockWorkspace& workspace) {
  return RunSymbolLoop<CAvx512Mtf>(reader, input, workspace);
}

}  // namespace
}  // namespace vorpa::engine::decoder

#ifdef __clang__
#pragma clang attribute pop
#else
#pragma GCC diagnostic pop
#pragma GCC pop_options
#endif

namespace vorpa::engine::decoder {

SymbolLoop Avx512SymbolLoop() {
  __builtin_cpu_init();
  // Must cover each feature the region is compiled for, or the loop could meet an illegal
  // instruction.
  const bool bSupported = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                          __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("bmi2");
  return bSupported ? Avx512Loop : nullptr;
}

}  // namespace vorpa::engine::decoder

#else

namespace vorpa::engine::decoder {

// Null makes ChooseLoop fall back to the portable loop.
SymbolLoop Avx512SymbolLoop() { return nullptr; }

}  // namespace vorpa::engine::decoder

#endif
