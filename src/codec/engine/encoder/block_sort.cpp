#include "engine/encoder/block_sort.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if VORPA_HAVE_DIVSUFSORT
#include <divsufsort.h>
#endif

namespace vorpa::engine::encoder {

namespace {

// How many bytes from a and b on are equal, at most `limit`; both may be
// read 8 bytes past `limit`.
inline std::size_t CommonPrefix(const std::uint8_t* a, const std::uint8_t* b, std::size_t limit) {
  std::size_t k = 0;
  while (k < limit) {
    std::uint64_t x, y;
    std::memcpy(&x, a + k, 8);
    std::memcpy(&y, b + k, 8);
    if (x != y) {
      const std::uint64_t diff = x ^ y;
      const int first = std::endian::native == std::endian::little ? std::countr_zero(diff)
                                                                   : std::countl_zero(diff);
      k += static_cast<std::size_t>(first / 8);
      return k < limit ? k : limit;
    }
    k += 8;
  }
  return limit;
}

}  // namespace

bool HaveBlockSort() { return VORPA_HAVE_DIVSUFSORT != 0; }

namespace {

// Two candidates i != j race; a mismatch at offset k rules out the larger one
// and every start up to k behind it, none of which can be least. A periodic
// block has two least starts, neither ever ruled out: the race then ends on
// a full match, and only then. O(n), but one dependent step per byte.
LeastRotation RaceForLeastRotation(const std::uint8_t* s, std::size_t n) {
  LeastRotation result;
  std::size_t i = 0, j = 1;
  while (i < n && j < n) {
    const std::size_t k = CommonPrefix(s + i, s + j, n);
    if (k == n) {
      result.bPeriodic = true;
      break;
    }
    // Without a branch: which side loses is as good as random.
    const std::size_t step = k + 1;
    const bool bFirstLoses = s[i + k] > s[j + k];
    i += bFirstLoses ? step : 0;
    j += bFirstLoses ? 0 : step;
    j += i == j ? 1 : 0;
  }
  result.start = i < j ? i : j;
  return result;
}

}  // namespace

LeastRotation FindLeastRotation(const std::uint8_t* s, std::size_t n) {
  LeastRotation result;
  if (n <= 1) return result;
  // A least rotation begins a run of the smallest byte (one byte earlier
  // would be smaller still): compare only those starts, while that stays
  // cheap; else race over all of them.
  const std::uint8_t smallest = *std::min_element(s, s + n);
  const std::size_t budget = 2 * n + 4096;
  std::size_t spent = 0;
  std::size_t best = n;
  const std::uint8_t* at = s;
  const std::uint8_t* const end = s + n;
  while ((at = static_cast<const std::uint8_t*>(
              std::memchr(at, smallest, static_cast<std::size_t>(end - at)))) != nullptr) {
    const auto p = static_cast<std::size_t>(at - s);
    ++at;
    if (s[p == 0 ? n - 1 : p - 1] == smallest) continue;
    if (best == n) {
      best = p;
      continue;
    }
    const std::size_t k = CommonPrefix(s + p, s + best, n);
    if (k == n) {
      result.bPeriodic = true;
      result.start = best;
      return result;
    }
    if (s[p + k] < s[best + k]) best = p;
    spent += k + 16;
    if (spent > budget) return RaceForLeastRotation(s, n);
  }
  if (best == n) {
    result.bPeriodic = true;  // one byte value throughout
    result.start = 0;
    return result;
  }
  result.start = best;
  return result;
}

LeastRotation FindLeastRotationOf(const std::uint8_t* block, std::size_t size) {
  std::vector<std::uint8_t> doubled(2 * size + 8);
  std::memcpy(doubled.data(), block, size);
  std::memcpy(doubled.data() + size, block, size);
  return FindLeastRotation(doubled.data(), size);
}

bool CBlockSorter::Sort(const std::vector<std::uint8_t>& block,
                        std::vector<std::uint8_t>& lastColumn, std::uint32_t& origin) {
#if VORPA_HAVE_DIVSUFSORT
  const std::size_t n = block.size();
  if (n == 0) return false;
  m_doubled.resize(2 * n + 8);
  std::memcpy(m_doubled.data(), block.data(), n);
  std::memcpy(m_doubled.data() + n, block.data(), n);
  const LeastRotation least = FindLeastRotation(m_doubled.data(), n);
  if (least.bPeriodic) return false;
  const std::uint8_t* rotated = m_doubled.data() + least.start;
  m_suffixes.resize(n);
  if (divsufsort(rotated, m_suffixes.data(), static_cast<saidx_t>(n)) != 0) return false;
  const std::int32_t* suffixes = m_suffixes.data();
  // Row 0 is the rotation itself, the least of a Lyndon word's suffixes.
  if (suffixes[0] != 0) return false;
  lastColumn.resize(n);
  // The block's own first byte sits at this index of the rotated block.
  const auto first = static_cast<std::int32_t>(least.start == 0 ? 0 : n - least.start);
  std::uint8_t* out = lastColumn.data();
  out[0] = rotated[n - 1];
  origin = 0;
  for (std::size_t row = 1; row < n; ++row) {
    const std::int32_t start = suffixes[row];
    out[row] = rotated[static_cast<std::size_t>(start) - 1];
    if (start == first) origin = static_cast<std::uint32_t>(row);
  }
  return true;
#else
  (void)block;
  (void)lastColumn;
  (void)origin;
  return false;
#endif
}

}  // namespace vorpa::engine::encoder
