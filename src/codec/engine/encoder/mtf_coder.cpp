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
// Masks of the places 0..p, for p = 0 to 15.
struct HeadMasks {
  alignas(16) std::uint8_t bytes[16][16];
  constexpr HeadMasks() : bytes{} {
    for (int p = 0; p < 16; ++p) {
      for (int i = 0; i <= p; ++i) bytes[p][i] = 0xFF;
    }
  }
};
constexpr HeadMasks kHeadMasks;

// The same, with the list's first sixteen places kept in a register: most
// positions lie there, and moving one to the front is a blend of the head
// and itself moved by one place, with no memory touched.
void CodeVector(const std::vector<std::uint8_t>& lastColumn, const std::uint8_t* rank,
                std::uint8_t* list, std::uint16_t*& next, std::uint32_t* frequencies) {
  __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(list));
  std::uint8_t front = list[0];
  std::uint32_t zeros = 0;
  for (const std::uint8_t b : lastColumn) {
    const std::uint8_t symbol = rank[b];
    if (front == symbol) {
      ++zeros;
      continue;
    }
    PutZeroRun(zeros, next, frequencies);
    zeros = 0;
    front = symbol;
    const __m128i wanted = _mm_set1_epi8(static_cast<char>(symbol));
    const __m128i moved = _mm_or_si128(_mm_slli_si128(head, 1), _mm_cvtsi32_si128(symbol));
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(head, wanted)));
    std::size_t position;
    if (mask != 0) {
      position = static_cast<std::size_t>(std::countr_zero(mask));
      const __m128i inside =
          _mm_load_si128(reinterpret_cast<const __m128i*>(kHeadMasks.bytes[position]));
      head = _mm_or_si128(_mm_and_si128(inside, moved), _mm_andnot_si128(inside, head));
    } else {
      // Behind the head, in memory: the head's last place moves there.
      std::size_t base = 16;
      unsigned far;
      for (;; base += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(list + base));
        far = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, wanted)));
        if (far != 0) break;
      }
      position = base + static_cast<std::size_t>(std::countr_zero(far));
      std::memmove(list + 17, list + 16, position - 16);
      list[16] = static_cast<std::uint8_t>(_mm_extract_epi16(head, 7) >> 8);
      head = moved;
    }
    const auto coded = static_cast<std::uint16_t>(position + 1);
    *next++ = coded;
    ++frequencies[coded];
  }
  PutZeroRun(zeros, next, frequencies);
}
#endif

void CodeScalar(const std::vector<std::uint8_t>& lastColumn, const std::uint8_t* rank,
                std::uint8_t* list, std::uint16_t*& next, std::uint32_t* frequencies) {
  std::uint32_t zeros = 0;
  for (const std::uint8_t b : lastColumn) {
    const std::uint8_t symbol = rank[b];
    if (list[0] == symbol) {
      ++zeros;
      continue;
    }
    PutZeroRun(zeros, next, frequencies);
    zeros = 0;
    const auto coded = static_cast<std::uint16_t>(MoveToFrontScalar(list, symbol) + 1);
    *next++ = coded;
    ++frequencies[coded];
  }
  PutZeroRun(zeros, next, frequencies);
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
  // At most one symbol per byte, and the end.
  out.symbols.resize(lastColumn.size() + 1);
  std::uint16_t* next = out.symbols.data();
  // 256 places and room for a 16-byte load past the last.
  alignas(16) std::uint8_t list[256 + 16] = {};
  for (int i = 0; i < nInUse; ++i) list[i] = static_cast<std::uint8_t>(i);
#if defined(__SSE2__)
  if (path == MtfPath::kVector) {
    CodeVector(lastColumn, rank, list, next, out.frequencies.data());
  } else {
    CodeScalar(lastColumn, rank, list, next, out.frequencies.data());
  }
#else
  (void)path;
  CodeScalar(lastColumn, rank, list, next, out.frequencies.data());
#endif
  const auto endOfBlock = static_cast<std::uint16_t>(nInUse + 1);
  *next++ = endOfBlock;
  ++out.frequencies[endOfBlock];
  out.symbols.resize(static_cast<std::size_t>(next - out.symbols.data()));
}

}  // namespace vorpa::engine::encoder
