#include "engine/encoder/mtf_coder.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vorpa::engine::encoder {

namespace {

// Appends a run of `zeros` zero positions in bijective base 2.
inline void PutZeroRun(std::uint32_t zeros, std::uint16_t*& out, std::uint32_t* frequencies) {
  while (zeros > 0) {
    const int digit = (zeros & 1) ? kRunA : kRunB;
    *out++ = static_cast<std::uint16_t>(digit);
    ++frequencies[digit];
    zeros = (zeros - 1 - static_cast<std::uint32_t>(digit)) >> 1;
  }
}

// The symbol's place in the list, and the list with it moved to the front:
// one byte at a time.
inline std::size_t MoveToFrontScalar(std::uint8_t* list, std::uint8_t symbol) {
  std::uint8_t carried = list[0];
  std::size_t position = 1;
  for (;;) {
    const std::uint8_t here = list[position];
    list[position] = carried;
    if (here == symbol) break;
    carried = here;
    ++position;
  }
  list[0] = symbol;
  return position;
}

#if defined(__SSE2__)
// The same, sixteen bytes at a time: most positions lie in the first
// sixteen, where the shift is one blend of the list and itself moved by one.
inline std::size_t MoveToFrontVector(std::uint8_t* list, std::uint8_t symbol) {
  const __m128i wanted = _mm_set1_epi8(static_cast<char>(symbol));
  const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(list));
  unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(head, wanted)));
  if (mask != 0) {
    const auto position = static_cast<std::size_t>(std::countr_zero(mask));
    // Bytes 0..position take their left neighbour, byte 0 the symbol.
    const __m128i index = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m128i inside = _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(position + 1)), index);
    const __m128i moved = _mm_or_si128(_mm_slli_si128(head, 1), _mm_cvtsi32_si128(symbol));
    const __m128i result =
        _mm_or_si128(_mm_and_si128(inside, moved), _mm_andnot_si128(inside, head));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(list), result);
    return position;
  }
  std::size_t base = 16;
  for (;; base += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(list + base));
    mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, wanted)));
    if (mask != 0) break;
  }
  const std::size_t position = base + static_cast<std::size_t>(std::countr_zero(mask));
  std::memmove(list + 1, list, position);
  list[0] = symbol;
  return position;
}
#endif

template <bool bVector>
void Code(const std::vector<std::uint8_t>& lastColumn, const std::uint8_t* rank, MtfSymbols& out) {
  const auto endOfBlock = static_cast<std::uint16_t>(out.nInUse + 1);
  // At most one symbol per byte, and the end.
  out.symbols.resize(lastColumn.size() + 1);
  std::uint16_t* next = out.symbols.data();
  std::uint32_t* frequencies = out.frequencies.data();
  // 256 places and room for a 16-byte load past the last.
  alignas(16) std::uint8_t list[256 + 16] = {};
  for (int i = 0; i < out.nInUse; ++i) list[i] = static_cast<std::uint8_t>(i);
  std::uint32_t zeros = 0;
  for (const std::uint8_t b : lastColumn) {
    const std::uint8_t symbol = rank[b];
    if (list[0] == symbol) {
      ++zeros;
      continue;
    }
    PutZeroRun(zeros, next, frequencies);
    zeros = 0;
    std::size_t position;
#if defined(__SSE2__)
    if constexpr (bVector) {
      position = MoveToFrontVector(list, symbol);
    } else {
      position = MoveToFrontScalar(list, symbol);
    }
#else
    position = MoveToFrontScalar(list, symbol);
#endif
    const auto coded = static_cast<std::uint16_t>(position + 1);
    *next++ = coded;
    ++frequencies[coded];
  }
  PutZeroRun(zeros, next, frequencies);
  *next++ = endOfBlock;
  ++frequencies[endOfBlock];
  out.symbols.resize(static_cast<std::size_t>(next - out.symbols.data()));
}

}  // namespace

bool HaveVectorMoveToFront() {
#if defined(__SSE2__)
  return true;
#else
  return false;
#endif
}

void CodeMoveToFront(const std::vector<std::uint8_t>& block,
                     const std::vector<std::uint8_t>& lastColumn, MtfSymbols& out, MtfPath path) {
  out.inUse.fill(false);
  out.frequencies.fill(0);
  for (const std::uint8_t b : block) out.inUse[b] = true;
  std::uint8_t rank[256] = {};
  int nInUse = 0;
  for (int b = 0; b < 256; ++b) {
    if (out.inUse[static_cast<std::size_t>(b)]) rank[b] = static_cast<std::uint8_t>(nInUse++);
  }
  out.nInUse = nInUse;
  out.alphaSize = nInUse + 2;
  if (path == MtfPath::kVector) {
    Code<true>(lastColumn, rank, out);
  } else {
    Code<false>(lastColumn, rank, out);
  }
}

}  // namespace vorpa::engine::encoder
