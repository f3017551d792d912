#include "engine/input_window.h"

#include <algorithm>
#include <array>

#include "engine/bit_splicer.h"

namespace vorpa::engine {
namespace {

constexpr std::size_t kReadBytes = std::size_t{1} << 20;
// The bytes dropped are given back once they are this many and the most of
// the buffer, and always before the buffer would grow: it stays as large
// as the most bytes held at once, not twice that.
constexpr std::size_t kCompactBytes = std::size_t{4} << 20;

// Per shift s (0..7) of a magic starting in byte k: the two whole bytes
// k + 1 and k + 2 it fixes. Bit s: block magic, bit 8 + s: end magic.
constexpr std::array<std::uint16_t, 65536> MakeMagicTable() {
  std::array<std::uint16_t, 65536> table{};
  for (int s = 0; s < 8; ++s) {
    table[(kBlockMagic >> (24 + s)) & 0xFFFF] |= static_cast<std::uint16_t>(1u << s);
    table[(kEndMagic >> (24 + s)) & 0xFFFF] |= static_cast<std::uint16_t>(1u << (8 + s));
  }
  return table;
}
constexpr std::array<std::uint16_t, 65536> kMagicTable = MakeMagicTable();

}  // namespace

CInputWindow::CInputWindow(platform::IByteSource& source,
                           std::vector<std::uint64_t> extraCandidates)
    : m_source(source), m_extra(std::move(extraCandidates)) {
  std::sort(m_extra.begin(), m_extra.end());
}

bool CInputWindow::ReadMore() {
  if (m_bEof) return false;
  const bool bWouldGrow = m_window.size() + kReadBytes > m_window.capacity();
  if (m_nStart > 0 &&
      (bWouldGrow || (m_nStart > kCompactBytes && m_nStart > m_window.size() / 2))) {
    m_window.erase(m_window.begin(), m_window.begin() + static_cast<std::ptrdiff_t>(m_nStart));
    m_nStart = 0;
  }
  const std::size_t had = m_window.size();
  m_window.resize(had + kReadBytes);
  std::size_t read = 0;
  try {
    read = m_source.Read(m_window.data() + had, kReadBytes);
  } catch (...) {
    m_window.resize(had);
    throw;
  }
  m_window.resize(had + read);
  if (read == 0) m_bEof = true;
  Scan();
  return !m_bEof;
}

void CInputWindow::Scan() {
  // A magic at bit 8k + s needs bytes k .. k + 6 (k + 5 when s == 0).
  const std::uint64_t end = End();
  const std::uint64_t limit = m_bEof ? (end >= 5 ? end - 5 : 0) : (end >= 6 ? end - 6 : 0);
  if (limit <= m_nScanned) return;
  std::vector<Candidate> found = FindMagics(limit);
  if (AddExtras(limit, found)) {
    std::stable_sort(found.begin(), found.end(),
                     [](const Candidate& a, const Candidate& b) { return a.bit < b.bit; });
    found.erase(std::unique(found.begin(), found.end(),
                            [](const Candidate& a, const Candidate& b) { return a.bit == b.bit; }),
                found.end());
  }
  m_candidates.insert(m_candidates.end(), found.begin(), found.end());
  m_nScanned = limit;
}

// The magics that begin in bytes m_nScanned .. limit - 1, in order.
std::vector<Candidate> CInputWindow::FindMagics(std::uint64_t limit) const {
  std::vector<Candidate> found;
  const std::uint8_t* base = At(m_nBase);
  const std::size_t size = static_cast<std::size_t>(End() - m_nBase);
  for (std::uint64_t k = std::max(m_nScanned, m_nBase); k < limit; ++k) {
    const std::size_t i = static_cast<std::size_t>(k - m_nBase);
    const unsigned hit = kMagicTable[static_cast<unsigned>(base[i + 1]) << 8 | base[i + 2]];
    if (hit == 0) continue;
    for (int s = 0; s < 8; ++s) {
      if (((hit >> s) & 0x101u) == 0) continue;  // neither magic fits this shift
      const std::size_t bit = i * 8 + static_cast<std::size_t>(s);
      if (bit + 48 > size * 8) continue;
      const std::uint64_t magic = ReadBits(base, size, bit, 48);
      const std::uint64_t at = k * 8 + static_cast<std::uint64_t>(s);
      if (magic == kBlockMagic) found.push_back({at, false});
      if (magic == kEndMagic) found.push_back({at, true});
    }
  }
  return found;
}

// The extra candidates below byte `limit` not scanned before; true if any.
bool CInputWindow::AddExtras(std::uint64_t limit, std::vector<Candidate>& found) {
  bool bAdded = false;
  while (m_nExtraNext < m_extra.size() && m_extra[m_nExtraNext] < limit * 8) {
    const std::uint64_t bit = m_extra[m_nExtraNext++];
    if (bit >= m_nScanned * 8) {
      found.push_back({bit, false});
      bAdded = true;
    }
  }
  return bAdded;
}

std::uint64_t CInputWindow::Bits(std::uint64_t bit, int count) const {
  return ReadBits(At(m_nBase), static_cast<std::size_t>(End() - m_nBase), bit - m_nBase * 8, count);
}

BlockBits CInputWindow::Block(std::uint64_t start, std::uint64_t end, int level) const {
  return {At(start / 8), static_cast<std::size_t>(End() - start / 8), static_cast<int>(start % 8),
          end - start, level};
}

int CInputWindow::LevelAt(std::uint64_t bit, int inherited) const {
  if (bit % 8 != 0 || bit / 8 < m_nBase + 4 || bit / 8 > End()) return inherited;
  const std::uint8_t* header = At(bit / 8 - 4);
  if (header[0] == 'B' && header[1] == 'Z' && header[2] == 'h' && header[3] >= '1' &&
      header[3] <= '9') {
    return header[3] - '0';
  }
  return inherited;
}

std::size_t CInputWindow::FirstCandidateFrom(std::uint64_t bit) const {
  return static_cast<std::size_t>(
      std::lower_bound(m_candidates.begin(), m_candidates.end(), bit,
                       [](const Candidate& c, std::uint64_t b) { return c.bit < b; }) -
      m_candidates.begin());
}

void CInputWindow::Drop(std::uint64_t byte, std::uint64_t bit) {
  if (byte > End()) byte = End();
  if (byte > m_nBase) {
    m_nStart += static_cast<std::size_t>(byte - m_nBase);
    m_nBase = byte;
  }
  while (!m_candidates.empty() && m_candidates.front().bit < bit) m_candidates.pop_front();
}

}  // namespace vorpa::engine
