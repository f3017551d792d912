// The tool's parallel engine as a codec file job's engine: the same
// notifications as the library's engines (progress in counts scaled to 32
// bits, so the window's bar stays right past 4 GiB; the codec's failure
// texts), with the tool's 64-bit progress beside them.
#pragma once

#include <cstdint>
#include <functional>

#include "codec/file_job.h"
#include "engine/parallel_decompressor.h"

namespace vorpa::tool {

// Bytes of the source consumed and its full size.
using ProgressFeed = std::function<void(std::uint64_t done, std::uint64_t total)>;

class CParallelCompressEngine final : public IFileEngine {
 public:
  // `level`: bzip2's -1 to -9.
  CParallelCompressEngine(unsigned threads, ProgressFeed feed, int level = 9)
      : m_nThreads(threads), m_nLevel(level), m_feed(std::move(feed)) {}
  bool Run(platform::CFile& source, platform::IByteSink& target) override;

 private:
  unsigned m_nThreads;
  int m_nLevel;
  ProgressFeed m_feed;
};

class CParallelDecompressEngine final : public IFileEngine {
 public:
  using Result = engine::CParallelDecompressor::Result;

  CParallelDecompressEngine(engine::CParallelDecompressor::Options options, ProgressFeed feed)
      : m_options(std::move(options)), m_feed(std::move(feed)) {}
  // False for kUnusual too, with no failure told: the caller falls back.
  bool Run(platform::CFile& source, platform::IByteSink& target) override;
  Result LastResult() const { return m_result; }

  // The bzip2 tool's verdict, as it tests or decompresses a file: bytes
  // after the last good stream that begin no stream are no failure (what the
  // good streams held is the output), and a source without any stream is one.
  void JudgeAsTheBzip2Tool() { m_bBzip2Verdict = true; }
  // Whether the last Run found good streams followed by such bytes.
  bool FoundTrailingGarbage() const { return m_bTrailingGarbage; }

 private:
  engine::CParallelDecompressor::Options m_options;
  ProgressFeed m_feed;
  Result m_result = Result::kOk;
  bool m_bBzip2Verdict = false;
  bool m_bTrailingGarbage = false;
};

}  // namespace vorpa::tool
