#include "engine/encoder/mtf_coder.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// AVX2 where the compiler can target it; used only where the CPU has it.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define VORPA_MTF_AVX2 1
#include <immintrin.h>
#else
#define VORPA_MTF_AVX2 0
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
constexpr std::size_t kHeadRegisters = 4;
constexpr std::size_t kHeadPlaces = 16 * kHeadRegisters;

// The same, with the list's first 64 places kept in four registers: most
// positions lie there, and moving one to the front is, in each register, a
// blend of it and itself moved on by one place (the places up to the
// symbol's take their left neighbour), with no memory touched and no branch.
void CodeVector(const std::vector<std::uint8_t>& lastColumn, const std::uint8_t* rank,
                std::uint8_t* list, std::uint16_t*& next, std::uint32_t* frequencies) {
  __m128i head[kHeadRegisters];
  __m128i index[kHeadRegisters];
  for (std::size_t r = 0; r < kHeadRegisters; ++r) {
    head[r] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(list + 16 * r));
    const auto first = static_cast<char>(16 * r);
    index[r] = _mm_add_epi8(_mm_set1_epi8(first),
                            _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
  }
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
    std::uint64_t found = 0;
    for (std::size_t r = 0; r < kHeadRegisters; ++r) {
      const auto mask = static_cast<std::uint64_t>(
          static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(head[r], wanted))));
      found |= mask << (16 * r);
    }
    std::size_t position;
    if (found != 0) {
      position = static_cast<std::size_t>(std::countr_zero(found));
    } else {
      // Behind the head, in memory: the head's last place moves there.
      std::size_t base = kHeadPlaces;
      unsigned behind;
      for (;; base += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(list + base));
        behind = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, wanted)));
        if (behind != 0) break;
      }
      position = base + static_cast<std::size_t>(std::countr_zero(behind));
      // Places 64..position-1 move on by one, sixteen at a time from the
      // back (in that order the overlapping stores are safe), the rest by bytes.
      std::size_t from = position;
      while (from >= kHeadPlaces + 16) {
        from -= 16;
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(list + from));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(list + from + 1), chunk);
      }
      for (; from > kHeadPlaces; --from) list[from] = list[from - 1];
      list[kHeadPlaces] =
          static_cast<std::uint8_t>(_mm_extract_epi16(head[kHeadRegisters - 1], 7) >> 8);
    }
    // Places 0..position (capped at the head) take their left neighbour.
    const std::size_t last = position < kHeadPlaces ? position : kHeadPlaces - 1;
    const __m128i limit = _mm_set1_epi8(static_cast<char>(last + 1));
    __m128i carry = _mm_cvtsi32_si128(symbol);
    for (std::size_t r = 0; r < kHeadRegisters; ++r) {
      const __m128i moved = _mm_or_si128(_mm_slli_si128(head[r], 1), carry);
      carry = _mm_srli_si128(head[r], 15);
      const __m128i inside = _mm_cmpgt_epi8(limit, index[r]);
      head[r] = _mm_or_si128(_mm_and_si128(inside, moved), _mm_andnot_si128(inside, head[r]));
    }
    const auto coded = static_cast<std::uint16_t>(position + 1);
    *next++ = coded;
    ++frequencies[coded];
  }
  PutZeroRun(zeros, next, frequencies);
}
#endif

#if VORPA_MTF_AVX2
// The whole list in eight 32-byte registers: every move is the same blend of
// each register and itself moved on by one place, with no memory touched.
// kInside + 255 - p holds 0xFF for the places 0..p and 0 behind them.
struct InsideMasks {
  std::uint8_t bytes[512];
  constexpr InsideMasks() : bytes{} {
    for (int i = 0; i < 256; ++i) bytes[i] = 0xFF;
  }
};
constexpr InsideMasks kInside;

__attribute__((target("avx2"))) void CodeAvx2(const std::vector<std::uint8_t>& lastColumn,
                                              const std::uint8_t* rank, std::uint8_t* list,
                                              std::uint16_t*& next, std::uint32_t* frequencies) {
  __m256i places[8];
  for (int r = 0; r < 8; ++r)
    places[r] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(list + 32 * r));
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
    const __m256i wanted = _mm256_set1_epi8(static_cast<char>(symbol));
    std::uint64_t found[4];
    for (int q = 0; q < 4; ++q) {
      const auto low = static_cast<std::uint32_t>(
          _mm256_movemask_epi8(_mm256_cmpeq_epi8(places[2 * q], wanted)));
      const auto high = static_cast<std::uint32_t>(
          _mm256_movemask_epi8(_mm256_cmpeq_epi8(places[2 * q + 1], wanted)));
      found[q] = low | (std::uint64_t{high} << 32);
    }
    std::size_t position;
    if (found[0] != 0) {
      position = static_cast<std::size_t>(std::countr_zero(found[0]));
    } else if (found[1] != 0) {
      position = 64 + static_cast<std::size_t>(std::countr_zero(found[1]));
    } else if (found[2] != 0) {
      position = 128 + static_cast<std::size_t>(std::countr_zero(found[2]));
    } else {
      position = 192 + static_cast<std::size_t>(std::countr_zero(found[3]));
    }
    // What moves into a register's first place: the last of the one before
    // (for the first, the symbol), in the high half's last byte.
    __m256i previous = _mm256_inserti128_si256(_mm256_setzero_si256(),
                                               _mm_slli_si128(_mm_cvtsi32_si128(symbol), 15), 1);
    const std::uint8_t* inside = kInside.bytes + 255 - position;
#pragma GCC unroll 8
    for (int r = 0; r < 8; ++r) {
      const __m256i carried = _mm256_permute2x128_si256(previous, places[r], 0x21);
      const __m256i moved = _mm256_alignr_epi8(places[r], carried, 15);
      const __m256i mask = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(inside + 32 * r));
      previous = places[r];
      places[r] = _mm256_blendv_epi8(places[r], moved, mask);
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

bool HaveMoveToFrontPath(MtfPath path) {
  switch (path) {
    case MtfPath::kScalar: return true;
    case MtfPath::kSse2:
#if defined(__SSE2__)
      return true;
#else
      return false;
#endif
    case MtfPath::kAvx2:
#if VORPA_MTF_AVX2
      return __builtin_cpu_supports("avx2");
#else
      return false;
#endif
    case MtfPath::kBest: return true;
  }
  return false;
}

MtfPath BestMoveToFrontPath() {
  // Chosen once: the CPU does not change under a running process.
  static const MtfPath best = HaveMoveToFrontPath(MtfPath::kAvx2)   ? MtfPath::kAvx2
                              : HaveMoveToFrontPath(MtfPath::kSse2) ? MtfPath::kSse2
                                                                    : MtfPath::kScalar;
  return best;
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
  if (path == MtfPath::kBest) path = BestMoveToFrontPath();
  switch (path) {
#if VORPA_MTF_AVX2
    case MtfPath::kAvx2: CodeAvx2(lastColumn, rank, list, next, out.frequencies.data()); break;
#endif
#if defined(__SSE2__)
    case MtfPath::kSse2: CodeVector(lastColumn, rank, list, next, out.frequencies.data()); break;
#endif
    default: CodeScalar(lastColumn, rank, list, next, out.frequencies.data()); break;
  }
  const auto endOfBlock = static_cast<std::uint16_t>(nInUse + 1);
  *next++ = endOfBlock;
  ++out.frequencies[endOfBlock];
  out.symbols.resize(static_cast<std::size_t>(next - out.symbols.data()));
}

}  // namespace vorpa::engine::encoder
