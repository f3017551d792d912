// The decoder's blocks, verified in stream order and written to its sink in
// that order. Ahead of the verified position, the range from each candidate
// to the next goes to a worker with a copy of its bytes; the driver takes
// the ranges back in order. A range that did not check out ends at a false
// magic inside its block: the driver merges it with the ranges behind it,
// only ever from a verified block's start, until the block checks out.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/block_decoder.h"
#include "engine/input_window.h"
#include "engine/parallel_decompressor.h"
#include "engine/range_output.h"
#include "engine/worker_pool.h"

namespace vorpa::engine {

struct RangeJob;

class CRangeScheduler {
 public:
  using Result = CParallelDecompressor::Result;

  CRangeScheduler(const CParallelDecompressor::Options& options, CInputWindow& window,
                  platform::IByteSink& sink);
  ~CRangeScheduler();  // drops the ranges not begun, waits for the running ones
  CRangeScheduler(const CRangeScheduler&) = delete;
  CRangeScheduler& operator=(const CRangeScheduler&) = delete;

  // The block whose magic lies at bit `head` of a stream of `level`: verified,
  // its output written to the sink, `end` (where the next magic lies) and
  // `crc` set. Otherwise kTruncated, kDataError or kUnusual, and nothing of
  // it written. The sink's and the source's exceptions pass; CEngineError if
  // a block too big to hold fails when decoded again into the sink.
  Result WriteBlock(std::uint64_t head, int level, std::uint64_t& end, std::uint32_t& crc);

 private:
  // A range from a verified start: where it ends, what decoding it gave.
  struct Range {
    std::uint64_t end = 0;
    Decoded decoded;
    RangeOutput output;
  };

  void Fill();
  void Submit(std::uint64_t start, std::uint64_t end);
  std::shared_ptr<RangeJob> TakeJob(std::uint64_t start);
  void Wait(RangeJob& job);
  bool TakeVerified(std::uint64_t start, int level, Range& range);
  Result NextCandidate(std::uint64_t start, std::uint64_t after, std::uint64_t& next);
  Result Merge(std::uint64_t start, int level, Range& range);
  void Emit(std::uint64_t start, int level, const Range& range);

  const CParallelDecompressor::Options& m_options;
  CInputWindow& m_window;
  platform::IByteSink& m_sink;
  unsigned m_nThreads;
  std::uint64_t m_nWindowLimit;

  std::uint64_t m_nHead = 0;  // the verified bit position
  std::uint64_t m_nNextStart = 0;
  int m_nDispatchLevel = 9;
  COutputPool m_outputs;  // before the ranges that hold its pieces
  std::deque<std::shared_ptr<RangeJob>> m_jobs;
  std::mutex m_mutex;
  std::condition_variable m_done;

  std::vector<std::unique_ptr<WorkerState>> m_workers;
  std::unique_ptr<WorkerState> m_driverState;
  std::unique_ptr<CWorkerPool> m_pool;  // last: joined first
};

}  // namespace vorpa::engine
