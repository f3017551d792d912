#include "engine/range_scheduler.h"

#include <bzlib.h>

#include <algorithm>

namespace vorpa::engine {
namespace {

// A range longer than this, or a block that needs more merges, or more
// candidates waiting than this, is beyond the engine: bzip2 never writes
// such blocks (theirs stay below about 2.3 MB).
constexpr std::uint64_t kMaxRangeBytes = std::uint64_t{8} << 20;
constexpr int kMaxMerges = 64;
// Ranges are taken in order, and one slow range would leave the other
// workers idle behind it: up to two per worker are in flight (the running
// ones and the decoded ones waiting for their turn); beyond that a worker
// waits rather than runs ahead. Their output comes from a pool of four MiB
// per worker, about four times what a block of text gives; a range that
// finds the pool spent is verified only and decoded again when its turn
// comes.
constexpr std::size_t kRangesPerThread = CParallelDecompressor::kRangesPerWorker;
constexpr std::size_t kOutputBytesPerThread = std::size_t{4} << 20;
constexpr std::size_t kMaxCandidates = 1u << 16;
constexpr std::uint64_t kWindowBytesPerThread = std::uint64_t{2} << 20;

}  // namespace

struct RangeJob {
  explicit RangeJob(COutputPool* pool) : output(pool) {}

  std::uint64_t start = 0;
  std::uint64_t end = 0;
  int level = 9;
  // Bytes start / 8 .. ceil(end / 8); only the worker reads them, and lets
  // them go once decoded (a range waiting for its turn holds its output only).
  std::vector<std::uint8_t> input;
  bool bDone = false;
  bool bFailed = false;  // raised (out of memory): decoded again on the driver
  Decoded decoded;
  RangeOutput output;

  BlockBits Block() const {
    return {input.data(), input.size(), static_cast<int>(start % 8), end - start, level};
  }
};

CRangeScheduler::CRangeScheduler(const CParallelDecompressor::Options& options,
                                 CInputWindow& window, platform::IByteSink& sink)
    : m_options(options),
      m_window(window),
      m_sink(sink),
      m_nThreads(options.threads == 0 ? DefaultThreadCount() : options.threads),
      m_nWindowLimit(kMaxRangeBytes + kWindowBytesPerThread * m_nThreads),
      m_outputs(options.outputBudget != 0
                    ? options.outputBudget
                    : std::max(kOutputBytesPerThread * m_nThreads, 2 * options.rangeOutputLimit)) {
  for (unsigned i = 0; i < m_nThreads; ++i) {
    m_workers.push_back(std::make_unique<WorkerState>(options.decoderPath));
  }
  m_driverState = std::make_unique<WorkerState>(options.decoderPath);
  m_pool = std::make_unique<CWorkerPool>(m_nThreads);
}

CRangeScheduler::~CRangeScheduler() {
  m_jobs.clear();
  m_pool.reset();  // before the worker states go
}

void CRangeScheduler::Fill() {
  const std::deque<Candidate>& candidates = m_window.Candidates();
  while (
      m_jobs.size() < kRangesPerThread * m_nThreads &&
      (m_jobs.empty() || m_outputs.BytesOut() + m_options.rangeOutputLimit <= m_outputs.Budget())) {
    std::size_t i = m_window.FirstCandidateFrom(m_nNextStart);
    while (i < candidates.size() && candidates[i].bEnd) ++i;
    if (i + 1 >= candidates.size()) {
      if (m_window.IsAtEnd() || m_window.End() - m_nHead / 8 >= m_nWindowLimit) return;
      if (candidates.size() > kMaxCandidates) return;
      m_window.ReadMore();
      continue;
    }
    const std::uint64_t start = candidates[i].bit;
    const std::uint64_t end = candidates[i + 1].bit;
    m_nNextStart = end;
    m_nDispatchLevel = m_window.LevelAt(start, m_nDispatchLevel);
    if ((end - start) / 8 > kMaxRangeBytes || start / 8 < m_window.Base()) continue;
    Submit(start, end);
  }
}

// The range [start, end) to a worker, with a copy of its bytes.
void CRangeScheduler::Submit(std::uint64_t start, std::uint64_t end) {
  auto job = std::make_shared<RangeJob>(&m_outputs);
  job->start = start;
  job->end = end;
  job->level = m_nDispatchLevel;
  const std::uint8_t* bytes = m_window.At(start / 8);
  job->input.assign(bytes, bytes + static_cast<std::size_t>((end + 7) / 8 - start / 8));
  m_jobs.push_back(job);
  const std::size_t limit = m_options.rangeOutputLimit;
  m_pool->Submit([this, job, limit](unsigned worker) {
    if (m_options.rangeBegun) m_options.rangeBegun();
    Decoded decoded;
    bool bFailed = false;
    try {
      decoded = VerifyBlock(job->Block(), limit, job->output, *m_workers[worker]);
    } catch (...) {
      bFailed = true;
    }
    std::vector<std::uint8_t>().swap(job->input);
    {
      std::lock_guard lock(m_mutex);
      job->decoded = decoded;
      job->bFailed = bFailed;
      job->bDone = true;
    }
    m_done.notify_all();
  });
}

void CRangeScheduler::Wait(RangeJob& job) {
  std::unique_lock lock(m_mutex);
  m_done.wait(lock, [&] { return job.bDone; });
}

std::shared_ptr<RangeJob> CRangeScheduler::TakeJob(std::uint64_t start) {
  m_nHead = start;
  while (!m_jobs.empty() && m_jobs.front()->start < start) m_jobs.pop_front();
  if (!m_jobs.empty() && m_jobs.front()->start > start) m_jobs.clear();
  if (m_jobs.empty() && m_nNextStart != start) m_nNextStart = start;
  Fill();
  if (m_jobs.empty() || m_jobs.front()->start != start) return nullptr;
  std::shared_ptr<RangeJob> job = m_jobs.front();
  m_jobs.pop_front();
  Wait(*job);
  Fill();
  return job;
}

CRangeScheduler::Result CRangeScheduler::WriteBlock(std::uint64_t head, int level,
                                                    std::uint64_t& end, std::uint32_t& crc) {
  Range range;
  range.end = head;
  if (!TakeVerified(head, level, range)) {
    const Result merged = Merge(head, level, range);
    if (merged != Result::kOk) return merged;
  }
  Emit(head, level, range);
  end = range.end;
  crc = range.decoded.crc;
  return Result::kOk;
}

// The range a worker decoded from `start`, if it checked out at the stream's
// level. Otherwise `range.end` is where merging goes on from: behind the
// range tried, or `start` itself when it is to be tried again (at the
// stream's level, or after the worker raised).
bool CRangeScheduler::TakeVerified(std::uint64_t start, int level, Range& range) {
  const std::shared_ptr<RangeJob> job = TakeJob(start);
  if (!job || job->level != level || job->bFailed) return false;
  range.end = job->end;
  if (!job->decoded.bOk) return false;
  range.decoded = job->decoded;
  range.output = std::move(job->output);
  return true;
}

// The first candidate behind bit `after` for the block that starts at
// `start`, read in as needed: kOk with `next` set; kUnusual when the block
// grows beyond the engine; when the input ends first, kTruncated if nothing
// of the block was tried yet, else kDataError.
CRangeScheduler::Result CRangeScheduler::NextCandidate(std::uint64_t start, std::uint64_t after,
                                                       std::uint64_t& next) {
  const std::deque<Candidate>& candidates = m_window.Candidates();
  for (bool bEnded = false;; bEnded = !m_window.ReadMore()) {
    const std::size_t i = m_window.FirstCandidateFrom(after + 1);
    if (i < candidates.size()) {
      next = candidates[i].bit;
      return Result::kOk;
    }
    if (bEnded) return after == start ? Result::kTruncated : Result::kDataError;
    if (candidates.size() > kMaxCandidates) return Result::kUnusual;
    if (m_window.End() - start / 8 > kMaxRangeBytes + 16) return Result::kUnusual;
  }
}

CRangeScheduler::Result CRangeScheduler::Merge(std::uint64_t start, int level, Range& range) {
  for (int merges = 0;; ++merges) {
    std::uint64_t next = 0;
    const Result found = NextCandidate(start, range.end, next);
    if (found != Result::kOk) return found;
    if (merges >= kMaxMerges || (next - start) / 8 > kMaxRangeBytes) return Result::kUnusual;
    range.decoded = VerifyBlock(m_window.Block(start, next, level), m_options.rangeOutputLimit,
                                range.output, *m_driverState);
    range.end = next;
    if (range.decoded.bOk) return Result::kOk;
  }
}

void CRangeScheduler::Emit(std::uint64_t start, int level, const Range& range) {
  if (!range.decoded.bBig) {
    range.output.WriteTo(m_sink);
    return;
  }
  // Verified before: now decoded once more, straight into the sink.
  if (!DecodeBlockInto(m_window.Block(start, range.end, level), m_sink, *m_driverState))
    throw CEngineError("a verified block failed to decode again", BZ_DATA_ERROR);
}

}  // namespace vorpa::engine
