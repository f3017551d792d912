/*
 * Decompresses bzip2 data on several threads. The thread that calls Run, the driver, reads the
 * source into a window, scans it for block and end magics at every bit offset, and gives the
 * stretch between neighbouring candidates to the pool as a guess at one block. It then walks each
 * stream from its header, takes the range that starts at the verified position, lets Merge join
 * ranges where the guess was wrong, and writes the blocks in order. The window, candidates and job
 * queue are the driver's alone; workers get a copy of their input and publish results under
 * m_mutex.
 */
#include "codec/parallel_decompressor.h"

#include <bzlib.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

#include "codec/bit_splicer.h"
#include "codec/block_decoder.h"
#include "codec/worker_pool.h"

namespace vorpa::engine {
namespace {

constexpr std::size_t kReadBytes = std::size_t{1} << 20;
// A range longer than this, or a block that needs more merges, or more
// candidates waiting than this, is beyond the engine: bzip2 never writes
// such blocks (theirs stay below about 2.3 MB).
constexpr std::uint64_t kMaxRangeBytes = std::uint64_t{8} << 20;
constexpr int kMaxMerges = 64;
// Ranges are taken in order, and one slow range would leave the other
// workers idle behind it: up to four per worker are in flight, as long as
// their output (a running range counted at the limit) stays within ten
// MiB per worker.
constexpr std::size_t kRangesPerThread = 4;
// With 4 threads: at most 16 ranges and 40 MiB of output in flight.
constexpr std::size_t kOutputBytesPerThread = std::size_t{10} << 20;
constexpr std::size_t kMaxCandidates = 1u << 16;
// Fill stops reading once the window reaches 8 MiB plus this share past the verified position: 8 +
// 4 * 2 = 16 MiB with 4 threads.
constexpr std::uint64_t kWindowBytesPerThread = std::uint64_t{2} << 20;

using Result = CParallelDecompressor::Result;

// Per shift s (0..7) of a magic starting in byte k: the two whole bytes
// k + 1 and k + 2 it fixes. Bit s: block magic, bit 8 + s: end magic.
constexpr std::array<std::uint16_t, 65536> MakeMagicTable() {
  std::array<std::uint16_t, 65536> table{};
  for (int s = 0; s < 8; ++s) {
    // Bytes k + 1 and k + 2 hold the magic's bits from 8 - s up to 24 - s, which leaves 48 - (24 -
    // s) = 24 + s bits to shift out below them.
    table[(kBlockMagic >> (24 + s)) & 0xFFFF] |= static_cast<std::uint16_t>(1u << s);
    table[(kEndMagic >> (24 + s)) & 0xFFFF] |= static_cast<std::uint16_t>(1u << (8 + s));
  }
  return table;
}
constexpr std::array<std::uint16_t, 65536> kMagicTable = MakeMagicTable();

// A place where a block may begin or a stream end. Compressed data can hold the same 48 bits by
// chance, so it stays a guess until Run arrives there.
struct Candidate {
  std::uint64_t bit;
  bool bEnd;  // the end-of-stream magic
};

// Owned jointly by the queue and the worker's task, so a job the driver discards lives until its
// task ends. The worker fills `output` without the lock; the driver may touch the results only
// after seeing bDone under m_mutex.
struct RangeJob {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  int level = 9;
  std::vector<std::uint8_t> input;  // bytes start / 8 .. ceil(end / 8)
  bool bDone = false;
  bool bFailed = false;  // raised (out of memory): decoded again on the driver
  Decoded decoded;
  RangeOutput output;
};

class CDecodeRun {
 public:
  CDecodeRun(const CParallelDecompressor::Options& options, platform::IByteSource& source,
             platform::IByteSink& sink)
      : m_options(options),
        m_source(source),
        m_sink(sink),
        m_nThreads(options.threads == 0 ? DefaultThreadCount() : options.threads),
        m_extra(options.extraCandidates) {
    std::sort(m_extra.begin(), m_extra.end());
    m_nWindowLimit = kMaxRangeBytes + kWindowBytesPerThread * m_nThreads;
    for (unsigned i = 0; i < m_nThreads; ++i) m_workers.push_back(std::make_unique<WorkerState>());
    // Merge and Emit decode on the driver while the workers are busy with their own states.
    m_driverState = std::make_unique<WorkerState>();
    m_pool = std::make_unique<CWorkerPool>(m_nThreads);
  }
  // Tasks reach this object through `this`, so the pool has to be joined before any member they
  // use is destroyed.
  ~CDecodeRun() {
    m_jobs.clear();
    m_pool.reset();  // drops the ranges not begun; joins before the worker states go
  }

  Result Run();

 private:
  // --- the input window ---
  std::uint64_t End() const { return m_nBase + (m_window.size() - m_nStart); }
  // The pointer holds only until the next ReadMore, which may shift or reallocate the window.
  // `byte` must not lie before m_nBase.
  const std::uint8_t* At(std::uint64_t byte) const {
    return m_window.data() + m_nStart + static_cast<std::size_t>(byte - m_nBase);
  }
  bool ReadMore();
  // `bit` is an exclusive end: true means that the window reaches at least that far.
  bool EnsureBits(std::uint64_t bit) {
    while (End() * 8 < bit) {
      if (!ReadMore()) return false;
    }
    return true;
  }
  std::uint64_t Bits(std::uint64_t bit, int count) const {
    return ReadBits(At(m_nBase), static_cast<std::size_t>(End() - m_nBase), bit - m_nBase * 8,
                    count);
  }
  void Drop(std::uint64_t byte);
  void Scan();

  // --- the ranges ---
  std::size_t FirstCandidateFrom(std::uint64_t bit) const {
    return static_cast<std::size_t>(
        std::lower_bound(m_candidates.begin(), m_candidates.end(), bit,
                         [](const Candidate& c, std::uint64_t b) { return c.bit < b; }) -
        m_candidates.begin());
  }
  int LevelAt(std::uint64_t bit, int inherited) const;
  void Fill();
  std::size_t OutputInFlight();
  std::shared_ptr<RangeJob> TakeJob(std::uint64_t start);
  void Wait(RangeJob& job);
  Result Merge(std::uint64_t start, int level, std::uint64_t& end, Decoded& decoded,
               RangeOutput& output);
  void Emit(std::uint64_t start, std::uint64_t end, int level, const Decoded& decoded,
            RangeOutput& output);

  const CParallelDecompressor::Options& m_options;
  platform::IByteSource& m_source;
  platform::IByteSink& m_sink;
  unsigned m_nThreads;
  std::vector<std::uint64_t> m_extra;
  std::size_t m_nExtraNext = 0;
  std::uint64_t m_nWindowLimit;

  std::vector<std::uint8_t> m_window;
  std::size_t m_nStart = 0;   // index of byte m_nBase in m_window
  std::uint64_t m_nBase = 0;  // absolute offset of the window's first byte
  // First byte not yet tested as the start of a magic. It trails End(), so a magic split between
  // two reads is found by the later scan.
  std::uint64_t m_nScanned = 0;
  bool m_bEof = false;
  // Ascending by bit, which the binary search in FirstCandidateFrom relies on; Scan appends each
  // new stretch in order.
  std::deque<Candidate> m_candidates;

  std::uint64_t m_nHead = 0;  // the verified bit position
  // Where Fill looks for the next range, ahead of m_nHead while the guesses hold.
  std::uint64_t m_nNextStart = 0;
  int m_nDispatchLevel = 9;
  std::deque<std::shared_ptr<RangeJob>> m_jobs;
  std::mutex m_mutex;
  std::condition_variable m_done;

  std::vector<std::unique_ptr<WorkerState>> m_workers;
  std::unique_ptr<WorkerState> m_driverState;
  std::unique_ptr<CWorkerPool> m_pool;  // last: joined first
};

// The read that meets the end still returns true, since Scan can then test one more start byte;
// only later calls return false. A loop waiting for bytes must call again or look at m_bEof.
bool CDecodeRun::ReadMore() {
  if (m_bEof) return false;
  // Erases only when the dropped bytes outnumber the kept ones, so the move costs less than what
  // was consumed.
  if (m_nStart > (std::size_t{4} << 20) && m_nStart > m_window.size() / 2) {
    m_window.erase(m_window.begin(), m_window.begin() + static_cast<std::ptrdiff_t>(m_nStart));
    m_nStart = 0;
  }
  const std::size_t had = m_window.size();
  m_window.resize(had + kReadBytes);
  std::size_t read = 0;
  try {
    read = m_source.Read(m_window.data() + had, kReadBytes);
  } catch (...) {
    // End() would otherwise count the unread tail as input.
    m_window.resize(had);
    throw;
  }
  m_window.resize(had + read);
  if (read == 0) m_bEof = true;
  Scan();
  return read > 0 || m_bEof;
}

void CDecodeRun::Scan() {
  // A magic at bit 8k + s needs bytes k .. k + 6 (k + 5 when s == 0).
  const std::uint64_t end = End();
  // Of 100 bytes, starts 0 to 93 are tested while more may follow, and 0 to 94 at the end, where
  // an unshifted magic still fits.
  const std::uint64_t limit = m_bEof ? (end >= 5 ? end - 5 : 0) : (end >= 6 ? end - 6 : 0);
  if (limit <= m_nScanned) return;
  const auto& table = kMagicTable;
  std::vector<Candidate> found;
  const std::uint8_t* base = At(m_nBase);
  const std::size_t size = static_cast<std::size_t>(end - m_nBase);
  for (std::uint64_t k = std::max(m_nScanned, m_nBase); k < limit; ++k) {
    const std::size_t i = static_cast<std::size_t>(k - m_nBase);
    // One lookup covers all eight shifts of both magics. It compares only 16 bits, so a hit is
    // confirmed below on the full 48.
    const unsigned hit = table[static_cast<unsigned>(base[i + 1]) << 8 | base[i + 2]];
    if (hit == 0) continue;
    for (int s = 0; s < 8; ++s) {
      const bool bBlock = (hit >> s) & 1u;
      const bool bEnd = (hit >> (8 + s)) & 1u;
      if (!bBlock && !bEnd) continue;
      const std::uint64_t bit = k * 8 + static_cast<std::uint64_t>(s);
      if ((i * 8 + static_cast<std::size_t>(s) + 48) > size * 8) continue;
      const std::uint64_t magic = ReadBits(base, size, i * 8 + static_cast<std::size_t>(s), 48);
      if (magic == kBlockMagic) found.push_back({bit, false});
      if (magic == kEndMagic) found.push_back({bit, true});
    }
  }
  bool bExtra = false;
  while (m_nExtraNext < m_extra.size() && m_extra[m_nExtraNext] < limit * 8) {
    const std::uint64_t bit = m_extra[m_nExtraNext++];
    if (bit >= m_nScanned * 8) {
      found.push_back({bit, false});
      bExtra = true;
    }
  }
  if (bExtra) {
    std::stable_sort(found.begin(), found.end(),
                     [](const Candidate& a, const Candidate& b) { return a.bit < b.bit; });
    // The stable sort leaves a scanned magic before an extra candidate at the same bit, so the
    // survivor keeps its true bEnd.
    found.erase(std::unique(found.begin(), found.end(),
                            [](const Candidate& a, const Candidate& b) { return a.bit == b.bit; }),
                found.end());
  }
  m_candidates.insert(m_candidates.end(), found.begin(), found.end());
  m_nScanned = limit;
}

// Only moves the start index; ReadMore frees the bytes later. Candidates are cut at m_nHead, not
// at `byte`, so callers set m_nHead first.
void CDecodeRun::Drop(std::uint64_t byte) {
  if (byte > End()) byte = End();
  if (byte > m_nBase) {
    m_nStart += static_cast<std::size_t>(byte - m_nBase);
    m_nBase = byte;
  }
  while (!m_candidates.empty() && m_candidates.front().bit < m_nHead) m_candidates.pop_front();
}

// A stream's first block starts on a whole byte right behind its header, so its level can be read
// before Run gets there. Other blocks inherit the level of the range before. Run compares this
// guess with the verified header.
int CDecodeRun::LevelAt(std::uint64_t bit, int inherited) const {
  if (bit % 8 != 0 || bit / 8 < m_nBase + 4 || bit / 8 > End()) return inherited;
  const std::uint8_t* header = At(bit / 8 - 4);
  if (header[0] == 'B' && header[1] == 'Z' && header[2] == 'h' && header[3] >= '1' &&
      header[3] <= '9') {
    return header[3] - '0';
  }
  return inherited;
}

std::size_t CDecodeRun::OutputInFlight() {
  std::lock_guard lock(m_mutex);
  std::size_t bytes = 0;
  for (const auto& job : m_jobs)
    bytes += job->bDone ? job->output.size : m_options.rangeOutputLimit;
  return bytes;
}

// Dispatches ranges ahead of the verified position. An empty queue admits one range whatever the
// budget, so a large rangeOutputLimit cannot stall the run.
void CDecodeRun::Fill() {
  const std::size_t budget = kOutputBytesPerThread * m_nThreads;
  while (m_jobs.size() < kRangesPerThread * m_nThreads &&
         (m_jobs.empty() || OutputInFlight() + m_options.rangeOutputLimit <= budget)) {
    std::size_t i = FirstCandidateFrom(m_nNextStart);
    while (i < m_candidates.size() && m_candidates[i].bEnd) ++i;
    // A range ends at the candidate after it, so the last known one has to wait for more input.
    if (i + 1 >= m_candidates.size()) {
      if (m_bEof || End() - m_nHead / 8 >= m_nWindowLimit) return;
      if (m_candidates.size() > kMaxCandidates) return;
      ReadMore();
      continue;
    }
    const std::uint64_t start = m_candidates[i].bit;
    const std::uint64_t end = m_candidates[i + 1].bit;
    m_nNextStart = end;
    m_nDispatchLevel = LevelAt(start, m_nDispatchLevel);
    // A range skipped here gets no job: TakeJob returns null for its start and Run turns to Merge.
    if ((end - start) / 8 > kMaxRangeBytes || start / 8 < m_nBase) continue;
    auto job = std::make_shared<RangeJob>();
    job->start = start;
    job->end = end;
    job->level = m_nDispatchLevel;
    // Copied because ReadMore may move the window during the decode. Bits 37 up to 85 take (85 +
    // 7) / 8 - 37 / 8 = 11 - 4 = 7 bytes, 4 to 10.
    job->input.assign(At(start / 8),
                      At(start / 8) + static_cast<std::size_t>((end + 7) / 8 - start / 8));
    m_jobs.push_back(job);
    const std::size_t limit = m_options.rangeOutputLimit;
    m_pool->Submit([this, job, limit](unsigned worker) {
      if (m_options.rangeBegun) m_options.rangeBegun();
      Decoded decoded;
      bool bFailed = false;
      try {
        decoded = DecodeRange(job->input.data(), job->input.size(),
                              static_cast<int>(job->start % 8), job->end - job->start, job->level,
                              &job->output, limit, nullptr, *m_workers[worker]);
      } catch (...) {
        // An exception leaving the task would end the process, so it is recorded and bDone is
        // still set for Wait.
        bFailed = true;
      }
      {
        std::lock_guard lock(m_mutex);
        job->decoded = decoded;
        job->bFailed = bFailed;
        job->bDone = true;
      }
      m_done.notify_all();
    });
  }
}

void CDecodeRun::Wait(RangeJob& job) {
  std::unique_lock lock(m_mutex);
  m_done.wait(lock, [&] { return job.bDone; });
}

// Jobs before `start` came from chance magics inside a block already merged. If the queue begins
// beyond `start`, its ranges do not line up with the stream, and dispatch begins anew from
// `start`.
std::shared_ptr<RangeJob> CDecodeRun::TakeJob(std::uint64_t start) {
  while (!m_jobs.empty() && m_jobs.front()->start < start) m_jobs.pop_front();
  if (!m_jobs.empty() && m_jobs.front()->start > start) m_jobs.clear();
  if (m_jobs.empty() && m_nNextStart != start) m_nNextStart = start;
  Fill();
  if (m_jobs.empty() || m_jobs.front()->start != start) return nullptr;
  std::shared_ptr<RangeJob> job = m_jobs.front();
  m_jobs.pop_front();
  Wait(*job);
  // Refills the freed place before the driver goes on to write.
  Fill();
  return job;
}

// Gets past chance magics by decoding from `start` again up to each following candidate. With
// candidates at bits 32, 900 and 5000, where 900 is chance, 32 to 900 fails and 32 to 5000
// succeeds.
Result CDecodeRun::Merge(std::uint64_t start, int level, std::uint64_t& end, Decoded& decoded,
                         RangeOutput& output) {
  // `end` holds the range tried already (or `start`); the next candidates follow.
  for (int merges = 0;; ++merges) {
    std::size_t i = FirstCandidateFrom(end + 1);
    while (i >= m_candidates.size()) {
      if (m_candidates.size() > kMaxCandidates) return Result::kUnusual;
      if (End() - start / 8 > kMaxRangeBytes + 16) return Result::kUnusual;
      if (!ReadMore() || m_bEof) {
        i = FirstCandidateFrom(end + 1);
        if (i >= m_candidates.size()) {
          // No candidate at all behind `start` counts as cut-off input; candidates that were tried
          // without success count as damage.
          return end == start ? Result::kTruncated : Result::kDataError;
        }
        break;
      }
      i = FirstCandidateFrom(end + 1);
    }
    if (merges >= kMaxMerges) return Result::kUnusual;
    const std::uint64_t next = m_candidates[i].bit;
    if ((next - start) / 8 > kMaxRangeBytes) return Result::kUnusual;
    output = RangeOutput();
    // Needs no copy: only this thread moves the window, and it reads nothing during the decode.
    decoded = DecodeRange(At(start / 8), static_cast<std::size_t>(End() - start / 8),
                          static_cast<int>(start % 8), next - start, level, &output,
                          m_options.rangeOutputLimit, nullptr, *m_driverState);
    end = next;
    if (decoded.bOk) return Result::kOk;
  }
}

void CDecodeRun::Emit(std::uint64_t start, std::uint64_t end, int level, const Decoded& decoded,
                      RangeOutput& output) {
  // Unless the block is big, its whole output is in memory. A big one is decoded again from the
  // window, so Emit must come before Drop.
  if (!decoded.bBig) {
    if (output.size > 0) m_sink.Write(output.bytes.get(), output.size);
    return;
  }
  // Verified before: now decoded once more, straight into the sink.
  const Decoded again = DecodeRange(At(start / 8), static_cast<std::size_t>(End() - start / 8),
                                    static_cast<int>(start % 8), end - start, level, nullptr, 0,
                                    &m_sink, *m_driverState);
  if (!again.bOk) throw CEngineError("a verified block failed to decode again", BZ_DATA_ERROR);
}

// Blocks reach the sink before their stream's combined checksum is compared, so a failing result
// can follow output already written.
Result CDecodeRun::Run() {
  std::uint64_t position = 0;  // where the next stream's header is due
  for (;;) {
    while (End() < position + 4 && ReadMore()) {
      if (m_bEof) break;
    }
    // Input that ends on a stream boundary is complete, which makes an empty source a success.
    if (End() <= position) return Result::kOk;
    if (End() < position + 4) {
      static constexpr char kPrefix[] = "BZh";
      for (std::uint64_t b = position; b < End() && b < position + 3; ++b) {
        // With one to three bytes left, "BZ" is a truncated header and "BX" is a wrong one.
        if (*At(b) != static_cast<std::uint8_t>(kPrefix[b - position])) return Result::kMagicError;
      }
      return Result::kTruncated;
    }
    const std::uint8_t* header = At(position);
    if (header[0] != 'B' || header[1] != 'Z' || header[2] != 'h' || header[3] < '1' ||
        header[3] > '9') {
      return Result::kMagicError;
    }
    const int level = header[3] - '0';
    std::uint64_t head = (position + 4) * 8;
    std::uint32_t combined = 0;
    m_nHead = head;
    // Keeps the header in the window, as LevelAt looks at the four bytes before the first block.
    Drop(position);
    for (;;) {
      if (!EnsureBits(head + 48)) return Result::kTruncated;
      const std::uint64_t magic = Bits(head, 48);
      if (magic == kEndMagic) {
        if (!EnsureBits(head + 80)) return Result::kTruncated;
        if (static_cast<std::uint32_t>(Bits(head + 48, 32)) != combined) return Result::kDataError;
        // Skips the 48-bit magic and 32-bit checksum, then rounds up to a whole byte: head 101
        // gives 188 / 8 = 23.
        position = (head + 80 + 7) / 8;
        break;
      }
      if (magic != kBlockMagic) return Result::kDataError;
      std::shared_ptr<RangeJob> job = TakeJob(head);
      std::uint64_t end = head;
      Decoded decoded;
      RangeOutput output;
      bool bAccepted = false;
      if (job) {
        end = job->end;
        // A range that failed at the right level keeps its `end`, so Merge starts with the
        // candidate after it.
        if (job->decoded.bOk && job->level == level && !job->bFailed) {
          decoded = job->decoded;
          output = std::move(job->output);
          bAccepted = true;
        } else if (job->level != level || job->bFailed) {
          end = head;  // that range is to be tried again with the stream's level
        }
      }
      if (!bAccepted) {
        const Result merged = Merge(head, level, end, decoded, output);
        if (merged != Result::kOk) return merged;
      }
      Emit(head, end, level, decoded, output);
      combined = CombineCrc(combined, decoded.crc);
      head = end;
      m_nHead = head;
      Drop(head / 8);
      if (m_options.progress) m_options.progress(head / 8);
    }
  }
}

}  // namespace

CParallelDecompressor::CParallelDecompressor(Options options) : m_options(std::move(options)) {}

CParallelDecompressor::Result CParallelDecompressor::Run(platform::IByteSource& source,
                                                         platform::IByteSink& sink) {
  // Each call has its own threads and window; they are gone when it returns or raises.
  CDecodeRun run(m_options, source, sink);
  return run.Run();
}

// kUnusual gets a code of its own, so a caller can tell input beyond the engine's limits from
// damaged data.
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
