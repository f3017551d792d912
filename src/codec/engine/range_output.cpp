/*
 * Stores output in 256 KiB pieces lent out under one shared budget. A RangeOutput takes a new
 * piece only when its last one is full, so m_nSize alone locates the write position. Clearing or
 * destroying it returns the pieces, which Take hands out again before allocating more. The pool's
 * counts and free list are guarded by its mutex; a RangeOutput has no lock of its own, and its
 * pool must outlive it.
 */
#include "engine/range_output.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace vorpa::engine {

// Rounds up: 300,000 bytes give (300,000 + 262,143) / 262,144 = 2 pieces, and a budget of 0 still
// gives 1.
COutputPool::COutputPool(std::size_t budgetBytes)
    : m_nMaxPieces(std::max<std::size_t>(1, (budgetBytes + kPieceBytes - 1) / kPieceBytes)) {}

std::unique_ptr<std::uint8_t[]> COutputPool::Take() {
  std::unique_ptr<std::uint8_t[]> piece;
  {
    const std::lock_guard lock(m_mutex);
    if (m_nOut == m_nMaxPieces) return nullptr;
    // Counted under the lock, before the allocation, so that concurrent callers cannot exceed the
    // budget meanwhile; a failed allocation takes the count back.
    ++m_nOut;
    m_nPeakOut = std::max(m_nPeakOut, m_nOut);
    if (!m_free.empty()) {
      piece = std::move(m_free.back());
      m_free.pop_back();
      return piece;
    }
  }
  try {
    return std::make_unique_for_overwrite<std::uint8_t[]>(kPieceBytes);
  } catch (...) {
    const std::lock_guard lock(m_mutex);
    --m_nOut;
    throw;
  }
}

void COutputPool::Give(std::unique_ptr<std::uint8_t[]> piece) {
  const std::lock_guard lock(m_mutex);
  --m_nOut;
  try {
    m_free.push_back(std::move(piece));
  } catch (...) {  // no room to keep it: the allocator has it back
  }
}

std::size_t COutputPool::BytesOut() const {
  const std::lock_guard lock(m_mutex);
  return m_nOut * kPieceBytes;
}

std::size_t COutputPool::PeakBytesOut() const {
  const std::lock_guard lock(m_mutex);
  return m_nPeakOut * kPieceBytes;
}

RangeOutput::RangeOutput(RangeOutput&& other) noexcept
    : m_pPool(other.m_pPool),
      m_pieces(std::move(other.m_pieces)),
      m_nSize(std::exchange(other.m_nSize, 0)) {
  other.m_pieces.clear();
}

RangeOutput& RangeOutput::operator=(RangeOutput&& other) noexcept {
  if (this != &other) {
    // The old pieces must go back to the pool they came from, so this precedes the change of
    // m_pPool.
    Clear();
    m_pPool = other.m_pPool;
    m_pieces = std::move(other.m_pieces);
    other.m_pieces.clear();
    m_nSize = std::exchange(other.m_nSize, 0);
  }
  return *this;
}

std::uint8_t* RangeOutput::Room(std::size_t& bytes) {
  const std::size_t used = m_nSize % COutputPool::kPieceBytes;
  // Only the last piece can be partly filled. With 300,000 bytes in two pieces, `used` is 37,856
  // and 224,288 bytes are left; with exactly 262,144 in one piece, a new one is needed.
  if (m_nSize < m_pieces.size() * COutputPool::kPieceBytes) {
    bytes = COutputPool::kPieceBytes - used;
    return m_pieces.back().get() + used;
  }
  std::unique_ptr<std::uint8_t[]> piece =
      m_pPool ? m_pPool->Take()
              : std::make_unique_for_overwrite<std::uint8_t[]>(COutputPool::kPieceBytes);
  if (!piece) {
    bytes = 0;
    return nullptr;
  }
  m_pieces.push_back(std::move(piece));
  bytes = COutputPool::kPieceBytes;
  return m_pieces.back().get();
}

bool RangeOutput::Append(const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    std::size_t room = 0;
    std::uint8_t* at = Room(room);
    if (at == nullptr) return false;
    const std::size_t piece = std::min(room, size);
    std::memcpy(at, data, piece);
    m_nSize += piece;
    data += piece;
    size -= piece;
  }
  return true;
}

void RangeOutput::WriteTo(platform::IByteSink& sink) const {
  std::size_t left = m_nSize;
  for (const auto& piece : m_pieces) {
    if (left == 0) break;
    const std::size_t bytes = std::min(left, COutputPool::kPieceBytes);
    sink.Write(piece.get(), bytes);
    left -= bytes;
  }
}

std::vector<std::uint8_t> RangeOutput::Copy() const {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(m_nSize);
  std::size_t left = m_nSize;
  for (const auto& piece : m_pieces) {
    const std::size_t take = std::min(left, COutputPool::kPieceBytes);
    bytes.insert(bytes.end(), piece.get(), piece.get() + take);
    left -= take;
  }
  return bytes;
}

void RangeOutput::Clear() {
  for (auto& piece : m_pieces) {
    if (m_pPool) m_pPool->Give(std::move(piece));
  }
  m_pieces.clear();
  m_nSize = 0;
}

}  // namespace vorpa::engine
