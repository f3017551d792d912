#include "engine/parallel_decompressor.h"

#include <bzlib.h>

#include <algorithm>

#include "engine/bit_splicer.h"
#include "engine/input_window.h"
#include "engine/range_scheduler.h"

namespace vorpa::engine {
namespace {

using Result = CParallelDecompressor::Result;

// The streams of the input, one after the other: each header, the blocks
// (which the scheduler verifies and writes), the end magic and the combined
// CRC.
class CDecodeRun {
 public:
  CDecodeRun(const CParallelDecompressor::Options& options, platform::IByteSource& source,
             platform::IByteSink& sink)
      : m_window(source, options.extraCandidates),
        m_scheduler(options, m_window, sink),
        m_progress(options.progress) {}

  // `streams`: how many were decoded whole.
  Result Run(unsigned& streams);

 private:
  Result ReadHeader(std::uint64_t position, int& level) const;
  Result DecodeStream(std::uint64_t& position, int level);
  Result CheckEnd(std::uint64_t head, std::uint32_t combined, std::uint64_t& position);

  CInputWindow m_window;
  CRangeScheduler m_scheduler;  // after the window it reads, and gone before it
  const ProgressCallback& m_progress;
};

Result CDecodeRun::Run(unsigned& streams) {
  std::uint64_t position = 0;  // where the next stream's header is due
  for (streams = 0;; ++streams) {
    m_window.EnsureBits((position + 4) * 8);
    if (m_window.End() <= position) return Result::kOk;
    int level = 0;
    const Result header = ReadHeader(position, level);
    if (header != Result::kOk) return header;
    const Result stream = DecodeStream(position, level);
    if (stream != Result::kOk) return stream;
  }
}

// "BZh" and a level from 1 to 9 at `position`, where at least one byte is at hand.
Result CDecodeRun::ReadHeader(std::uint64_t position, int& level) const {
  static constexpr std::uint8_t kPrefix[] = {'B', 'Z', 'h'};
  const std::uint64_t available = m_window.End() - position;
  for (std::uint64_t i = 0; i < std::min<std::uint64_t>(available, 3); ++i) {
    if (*m_window.At(position + i) != kPrefix[i]) return Result::kMagicError;
  }
  if (available < 4) return Result::kTruncated;
  const std::uint8_t digit = *m_window.At(position + 3);
  if (digit < '1' || digit > '9') return Result::kMagicError;
  level = digit - '0';
  return Result::kOk;
}

// The stream whose header lies at `position`, up to its end; `position` is
// then where the next header is due.
Result CDecodeRun::DecodeStream(std::uint64_t& position, int level) {
  std::uint64_t head = (position + 4) * 8;
  std::uint32_t combined = 0;
  m_window.Drop(position, head);
  for (;;) {
    if (!m_window.EnsureBits(head + 48)) return Result::kTruncated;
    const std::uint64_t magic = m_window.Bits(head, 48);
    if (magic == kEndMagic) return CheckEnd(head, combined, position);
    if (magic != kBlockMagic) return Result::kDataError;
    std::uint64_t end = 0;
    std::uint32_t crc = 0;
    const Result block = m_scheduler.WriteBlock(head, level, end, crc);
    if (block != Result::kOk) return block;
    combined = CombineCrc(combined, crc);
    head = end;
    m_window.Drop(head / 8, head);
    if (m_progress) m_progress(head / 8);
  }
}

// The end magic at `head`: the combined CRC behind it must be the blocks'.
Result CDecodeRun::CheckEnd(std::uint64_t head, std::uint32_t combined, std::uint64_t& position) {
  if (!m_window.EnsureBits(head + 80)) return Result::kTruncated;
  if (static_cast<std::uint32_t>(m_window.Bits(head + 48, 32)) != combined) {
    return Result::kDataError;
  }
  position = (head + 80 + 7) / 8;
  return Result::kOk;
}

}  // namespace

CParallelDecompressor::CParallelDecompressor(Options options) : m_options(std::move(options)) {}

CParallelDecompressor::Result CParallelDecompressor::Run(platform::IByteSource& source,
                                                         platform::IByteSink& sink) {
  CDecodeRun run(m_options, source, sink);
  return run.Run(m_nStreams);
}

int CParallelDecompressor::BzCode(Result result) {
  switch (result) {
    case Result::kOk: return BZ_OK;
    case Result::kDataError: return BZ_DATA_ERROR;
    case Result::kMagicError: return BZ_DATA_ERROR_MAGIC;
    case Result::kTruncated: return BZ_UNEXPECTED_EOF;
    case Result::kUnusual: return BZ_CONFIG_ERROR;
  }
  return BZ_DATA_ERROR;
}

}  // namespace vorpa::engine
