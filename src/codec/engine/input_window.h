// The decoder's view of its input: the bytes read from the source and not
// yet dropped, and where in them a block magic or an end-of-stream magic
// lies (the candidates for block boundaries, false ones included), found as
// the bytes arrive. Positions are absolute: bytes or bits from the input's
// start.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "engine/block_decoder.h"
#include "platform/byte_stream.h"

namespace vorpa::engine {

struct Candidate {
  std::uint64_t bit;
  bool bEnd;  // the end-of-stream magic
};

class CInputWindow {
 public:
  // `extraCandidates`: bit offsets taken as block magic candidates besides
  // the ones the search finds (a test hook).
  CInputWindow(platform::IByteSource& source, std::vector<std::uint64_t> extraCandidates);

  // Reads once more from the source (whose exceptions pass) and searches
  // what came. False once the input has ended.
  bool ReadMore();
  // Reads until the bytes up to bit `bit` are in; false if the input ends before.
  bool EnsureBits(std::uint64_t bit) {
    while (End() * 8 < bit) {
      if (!ReadMore()) return false;
    }
    return true;
  }
  bool IsAtEnd() const { return m_bEof; }

  // Bytes [Base(), End()) are at hand.
  std::uint64_t Base() const { return m_nBase; }
  std::uint64_t End() const { return m_nBase + (m_window.size() - m_nStart); }
  const std::uint8_t* At(std::uint64_t byte) const {
    return m_window.data() + m_nStart + static_cast<std::size_t>(byte - m_nBase);
  }
  // `count` (at most 57) bits from bit `bit` on, which must be at hand.
  std::uint64_t Bits(std::uint64_t bit, int count) const;
  // Bits [start, end) as a block of `level`, with every byte to End() readable.
  BlockBits Block(std::uint64_t start, std::uint64_t end, int level) const;
  // The level of the stream header right before bit `bit`, if one lies there
  // and is at hand; else `inherited`.
  int LevelAt(std::uint64_t bit, int inherited) const;

  // The candidates found so far and not dropped, in order.
  const std::deque<Candidate>& Candidates() const { return m_candidates; }
  // The index of the first candidate at or behind bit `bit`.
  std::size_t FirstCandidateFrom(std::uint64_t bit) const;

  // Forgets the bytes before `byte` and the candidates before bit `bit`.
  void Drop(std::uint64_t byte, std::uint64_t bit);

 private:
  void Scan();
  std::vector<Candidate> FindMagics(std::uint64_t limit) const;
  bool AddExtras(std::uint64_t limit, std::vector<Candidate>& found);

  platform::IByteSource& m_source;
  std::vector<std::uint64_t> m_extra;  // sorted
  std::size_t m_nExtraNext = 0;
  std::vector<std::uint8_t> m_window;
  std::size_t m_nStart = 0;   // index of byte m_nBase in m_window
  std::uint64_t m_nBase = 0;  // absolute offset of the window's first byte
  std::uint64_t m_nScanned = 0;
  bool m_bEof = false;
  std::deque<Candidate> m_candidates;
};

}  // namespace vorpa::engine
