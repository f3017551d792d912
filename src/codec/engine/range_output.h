// A decoded range's output, held until its turn comes, in fixed-size pieces
// taken from a pool the decoder's workers share. The pool hands out at most
// its budget and keeps what comes back for the next range: the output held
// at once stays bounded in bytes whatever the archive's size, and the same
// pages are used again rather than left to the allocator's arenas.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/byte_stream.h"

namespace vorpa::engine {

class COutputPool {
 public:
  static constexpr std::size_t kPieceBytes = std::size_t{1} << 18;

  // At most `budgetBytes` (rounded up to whole pieces, at least one) out at once.
  explicit COutputPool(std::size_t budgetBytes);
  COutputPool(const COutputPool&) = delete;
  COutputPool& operator=(const COutputPool&) = delete;

  // A piece, or null once the budget is out.
  std::unique_ptr<std::uint8_t[]> Take();
  void Give(std::unique_ptr<std::uint8_t[]> piece);

  std::size_t BytesOut() const;
  // The most bytes that were out at once.
  std::size_t PeakBytesOut() const;
  std::size_t Budget() const { return m_nMaxPieces * kPieceBytes; }

 private:
  mutable std::mutex m_mutex;
  std::vector<std::unique_ptr<std::uint8_t[]>> m_free;
  std::size_t m_nMaxPieces;
  std::size_t m_nOut = 0;
  std::size_t m_nPeakOut = 0;
};

// Bytes appended up to a limit; the pieces go back to their pool with it.
// Without a pool, every piece is allocated (and freed) on its own.
class RangeOutput {
 public:
  RangeOutput() = default;
  explicit RangeOutput(COutputPool* pool) : m_pPool(pool) {}
  ~RangeOutput() { Clear(); }
  RangeOutput(RangeOutput&& other) noexcept;
  RangeOutput& operator=(RangeOutput&& other) noexcept;
  RangeOutput(const RangeOutput&) = delete;
  RangeOutput& operator=(const RangeOutput&) = delete;

  std::size_t Size() const { return m_nSize; }
  // Room for at least one byte behind the last one, and how much: empty
  // when the pool has no piece left.
  std::uint8_t* Room(std::size_t& bytes);
  // Takes `bytes` written at Room().
  void Grow(std::size_t bytes) { m_nSize += bytes; }
  // False when the pool ran out first (then part of `data` may be in).
  bool Append(const std::uint8_t* data, std::size_t size);
  void WriteTo(platform::IByteSink& sink) const;
  std::vector<std::uint8_t> Copy() const;
  // Gives every piece back; the pool stays.
  void Clear();

 private:
  COutputPool* m_pPool = nullptr;
  std::vector<std::unique_ptr<std::uint8_t[]>> m_pieces;
  std::size_t m_nSize = 0;
};

}  // namespace vorpa::engine
