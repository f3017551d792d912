#include "engine/encoder/block_sort.h"

#include <algorithm>

#if VORPA_HAVE_DIVSUFSORT
#include <divsufsort.h>
#endif

namespace vorpa::engine::encoder {

bool HaveBlockSort() { return VORPA_HAVE_DIVSUFSORT != 0; }

LeastRotation FindLeastRotation(const std::uint8_t* s, std::size_t n) {
  LeastRotation result;
  if (n == 0) return result;
  // Two candidates i < j race; a mismatch at offset k rules out the larger
  // one and every start up to k behind it. O(n) comparisons.
  std::size_t i = 0, j = 1, k = 0;
  const auto at = [&](std::size_t p) { return s[p < n ? p : p - n]; };
  while (i < n && j < n && k < n) {
    const std::uint8_t a = at(i + k), b = at(j + k);
    if (a == b) {
      ++k;
      continue;
    }
    if (a > b) {
      i += k + 1;
    } else {
      j += k + 1;
    }
    if (i == j) ++j;
    k = 0;
  }
  result.start = i < j ? i : j;
  // Rotated there, the block is a power of its first Lyndon factor (Duval):
  // a factor shorter than the block means it is periodic.
  const std::size_t r = result.start;
  const auto rotated = [&](std::size_t p) { return at(r + p); };
  std::size_t m = 0, q = 1;
  while (q < n && rotated(m) <= rotated(q)) {
    m = rotated(m) < rotated(q) ? 0 : m + 1;
    ++q;
  }
  result.bPeriodic = q - m < n;
  return result;
}

bool CBlockSorter::Sort(const std::vector<std::uint8_t>& block,
                        std::vector<std::uint8_t>& lastColumn, std::uint32_t& origin) {
#if VORPA_HAVE_DIVSUFSORT
  const std::size_t n = block.size();
  if (n == 0) return false;
  const LeastRotation least = FindLeastRotation(block.data(), n);
  if (least.bPeriodic) return false;
  m_rotated.resize(n);
  std::copy(block.begin() + static_cast<std::ptrdiff_t>(least.start), block.end(),
            m_rotated.begin());
  std::copy(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(least.start),
            m_rotated.begin() + static_cast<std::ptrdiff_t>(n - least.start));
  m_suffixes.resize(n);
  if (divsufsort(m_rotated.data(), m_suffixes.data(), static_cast<saidx_t>(n)) != 0) return false;
  lastColumn.resize(n);
  // The block's own first byte sits at this index of the rotated copy.
  const auto first = static_cast<std::int32_t>(least.start == 0 ? 0 : n - least.start);
  const std::uint8_t* rotated = m_rotated.data();
  std::uint8_t* out = lastColumn.data();
  for (std::size_t row = 0; row < n; ++row) {
    const std::int32_t start = m_suffixes[row];
    out[row] = rotated[start == 0 ? n - 1 : static_cast<std::size_t>(start) - 1];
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
