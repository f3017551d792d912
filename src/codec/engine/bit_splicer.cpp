/*
 * Reads and writes runs of bits at any offset, most significant bit first. The writer keeps whole
 * bytes in a vector and fewer than eight pending bits beside it, with zeros below them. Each
 * append merges its bits behind the pending ones, so the different kinds of append can follow one
 * another freely.
 */
#include "engine/bit_splicer.h"

#include <cstring>

namespace vorpa::engine {

std::uint64_t ReadBits(const std::uint8_t* data, std::size_t size, std::uint64_t bit, int count) {
  std::uint64_t value = 0;
  const std::size_t first = static_cast<std::size_t>(bit / 8);
  const int skip = static_cast<int>(bit % 8);
  // Bit 13 with count 6 gives first 1, skip 5 and two bytes; the shift by 5 then drops what lies
  // behind the field. A skip of 7 with 57 bits just fills the 64.
  const int bytes = (skip + count + 7) / 8;
  for (int i = 0; i < bytes; ++i) {
    const std::size_t at = first + static_cast<std::size_t>(i);
    value = (value << 8) | (at < size ? data[at] : 0u);
  }
  const int extra = bytes * 8 - skip - count;
  value >>= extra;
  return count == 64 ? value : value & ((std::uint64_t{1} << count) - 1);
}

void CBitWriter::PutByte(std::uint8_t value) {
  if (m_nPhase == 0) {
    m_bytes.push_back(value);
    return;
  }
  // With 101 pending, 0xFF goes out as 0xBF and leaves 0xE0; the phase stays 3.
  m_bytes.push_back(static_cast<std::uint8_t>(m_nPartial | (value >> m_nPhase)));
  m_nPartial = static_cast<std::uint8_t>(value << (8 - m_nPhase));
}

void CBitWriter::PutBits(std::uint64_t value, int count) {
  while (count >= 8) {
    count -= 8;
    PutByte(static_cast<std::uint8_t>(value >> count));
  }
  if (count == 0) return;
  const auto bits = static_cast<unsigned>(value & ((1u << count) - 1));
  // The pending bits, right-aligned, then the new ones behind them.
  const unsigned pending = ((static_cast<unsigned>(m_nPartial) >> (8 - m_nPhase)) << count) | bits;
  const int total = m_nPhase + count;
  if (total >= 8) {
    const int rest = total - 8;
    // Six pending bits and five new ones make 11: eight go out, and three stay, moved back to the
    // top of the byte.
    m_bytes.push_back(static_cast<std::uint8_t>(pending >> rest));
    m_nPhase = rest;
    m_nPartial = static_cast<std::uint8_t>((pending << (8 - rest)) & 0xFFu);
  } else {
    m_nPhase = total;
    m_nPartial = static_cast<std::uint8_t>((pending << (8 - total)) & 0xFFu);
  }
}

namespace {

// The `count` bytes that start `skip` bits into `source`, written behind
// `partial` (the writer's pending bits, `phase` of them).
template <bool kShifted>
void CopyAtPhase(const std::uint8_t* source, int skip, std::uint64_t count, std::uint8_t* out,
                 int phase, unsigned& partial) {
  for (std::uint64_t i = 0; i < count; ++i) {
    unsigned b = source[i];
    // The extra byte read here still belongs to the run, because a skip above zero pushes the last
    // whole byte's low bits into it. An aligned source must not read it.
    if constexpr (kShifted) b = ((b << skip) | (source[i + 1] >> (8 - skip))) & 0xFFu;
    out[i] = static_cast<std::uint8_t>(partial | (b >> phase));
    partial = (b << (8 - phase)) & 0xFFu;
  }
}

}  // namespace

void CBitWriter::AppendBits(const std::uint8_t* data, std::uint64_t bit, std::uint64_t count) {
  const std::uint8_t* source = data + bit / 8;
  const int skip = static_cast<int>(bit % 8);
  const std::uint64_t whole = count / 8;
  const int rest = static_cast<int>(count % 8);
  if (skip == 0 && m_nPhase == 0) {
    m_bytes.insert(m_bytes.end(), source, source + whole);
  } else {
    const std::size_t start = m_bytes.size();
    m_bytes.resize(start + static_cast<std::size_t>(whole));
    unsigned partial = m_nPartial;
    if (skip == 0) {
      CopyAtPhase<false>(source, 0, whole, m_bytes.data() + start, m_nPhase, partial);
    } else {
      CopyAtPhase<true>(source, skip, whole, m_bytes.data() + start, m_nPhase, partial);
    }
    m_nPartial = static_cast<std::uint8_t>(partial);
  }
  source += whole;
  // Skip and rest are at most 7 each, so the tail spans at most 14 bits, hence two bytes.
  if (rest > 0) PutBits(ReadBits(source, 2, static_cast<std::uint64_t>(skip), rest), rest);
}

void CBitWriter::PadToByte() {
  if (m_nPhase == 0) return;
  m_bytes.push_back(m_nPartial);
  m_nPartial = 0;
  m_nPhase = 0;
}

}  // namespace vorpa::engine
