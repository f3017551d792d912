/*
 * Decodes an archive on a second thread and passes the bytes through a 4 MiB ring to whoever calls
 * Read. Decode fills the ring and closes it with a result; Read empties it, tells progress and, if
 * the result is kUnusual and a fallback was given, changes over for good to the fallback's
 * package. The ring's state, the result and a raised exception are shared under one mutex. On
 * destruction the ring is stopped before the thread is joined, because the decoder may be waiting
 * for room that no reader will free.
 */
#include "tool/decoded_source.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/file_stream.h"

namespace vorpa::tool {
namespace {

// Enough to keep the decoder's workers busy while an entry is written, and
// small beside the memory goal.
constexpr std::size_t kHandOverBytes = std::size_t{4} << 20;

// Raised into the decoder when the reader has stopped it.
class CStopped : public std::exception {
 public:
  const char* what() const noexcept override { return "decoding stopped"; }
};

}  // namespace

// A ring of bytes between the decoder's thread (Write) and the reader's
// (Take); each waits only while the other has to move.
class CDecodedSource::CHandOver final : public platform::IByteSink {
 public:
  CHandOver() : m_ring(kHandOverBytes) {}

  void Write(const void* data, std::size_t size) override {
    const auto* bytes = static_cast<const char*>(data);
    std::unique_lock lock(m_mutex);
    while (size > 0) {
      m_roomFreed.wait(lock, [this] { return m_bStopped || m_nHeld < m_ring.size(); });
      // Throwing is how a stop gets out of the decompressor's run; Decode catches this type apart,
      // so that it is not kept as a failure.
      if (m_bStopped) throw CStopped();
      const std::size_t tail = (m_nStart + m_nHeld) % m_ring.size();
      // The piece is limited by what is left to write, the free room and the distance to the
      // ring's end. In a ring of 10 with start 6 and 2 held, 5 bytes go in as 2 at offset 8, then
      // 3 at offset 0.
      const std::size_t piece = std::min({size, m_ring.size() - m_nHeld, m_ring.size() - tail});
      std::memcpy(m_ring.data() + tail, bytes, piece);
      m_nHeld += piece;
      bytes += piece;
      size -= piece;
      m_bytesAdded.notify_one();
    }
  }

  // Up to `size` bytes, waiting for some; 0 once the decoder has ended and
  // everything is taken.
  std::size_t Take(void* buffer, std::size_t size) {
    std::unique_lock lock(m_mutex);
    m_bytesAdded.wait(lock, [this] { return m_bEnded || m_nHeld > 0; });
    // Bytes still held go out before a failure is raised, so the reader gets everything decoded
    // ahead of it. The exchange raises the exception once; later calls return 0.
    if (m_nHeld == 0) {
      if (m_failure) std::rethrow_exception(std::exchange(m_failure, nullptr));
      return 0;
    }
    const std::size_t piece = std::min({size, m_nHeld, m_ring.size() - m_nStart});
    std::memcpy(buffer, m_ring.data() + m_nStart, piece);
    m_nStart = (m_nStart + piece) % m_ring.size();
    m_nHeld -= piece;
    m_roomFreed.notify_one();
    return piece;
  }

  // The result and the end flag change under one lock, so a reader that sees the end also sees the
  // final result.
  void End(Result result, std::exception_ptr failure) {
    const std::lock_guard lock(m_mutex);
    m_result = result;
    if (!m_bStopped) m_failure = std::move(failure);
    m_bEnded = true;
    m_bytesAdded.notify_all();
  }

  void Stop() {
    const std::lock_guard lock(m_mutex);
    // Set under the mutex, or a writer between its check and its wait could miss the wake-up and
    // sleep on.
    m_bStopped = true;
    m_roomFreed.notify_all();
  }

  bool HasEnded() const {
    const std::lock_guard lock(m_mutex);
    return m_bEnded;
  }
  Result GetResult() const {
    const std::lock_guard lock(m_mutex);
    return m_result;
  }

  // Written by the decoder's thread and read by the reader's without the mutex, hence atomic.
  std::atomic<std::uint64_t> consumed{0};

 private:
  mutable std::mutex m_mutex;
  std::condition_variable m_bytesAdded;
  std::condition_variable m_roomFreed;
  std::vector<char> m_ring;
  std::size_t m_nStart = 0;
  std::size_t m_nHeld = 0;
  bool m_bEnded = false;
  bool m_bStopped = false;
  Result m_result = Result::kOk;
  std::exception_ptr m_failure;
};

CDecodedSource::CDecodedSource(platform::IByteSource& archive, unsigned threads, Progress progress,
                               Fallback fallback)
    : m_pHandOver(std::make_unique<CHandOver>()),
      m_progress(std::move(progress)),
      m_fallback(std::move(fallback)) {
  // Started in the body, when all members are built, since Decode uses them at once.
  m_decoder = std::thread([this, &archive, threads] { Decode(archive, threads); });
}

CDecodedSource::~CDecodedSource() {
  m_pHandOver->Stop();
  if (m_decoder.joinable()) m_decoder.join();
}

void CDecodedSource::Decode(platform::IByteSource& archive, unsigned threads) {
  // Stays kDataError when the run throws, so a decoder that was stopped or raised something never
  // counts as kOk.
  Result result = Result::kDataError;
  std::exception_ptr failure;
  try {
    engine::CParallelDecompressor::Options options;
    options.threads = std::max(1u, threads);
    options.progress = [this](std::uint64_t done) { m_pHandOver->consumed = done; };
    result = engine::CParallelDecompressor(options).Run(archive, *m_pHandOver);
  } catch (const CStopped&) {
  } catch (...) {  // the archive's reads, the engine, the memory
    failure = std::current_exception();
  }
  m_pHandOver->End(result, std::move(failure));
}

void CDecodedSource::TellProgress() {
  const std::uint64_t consumed = m_pHandOver->consumed;
  // Reads are often smaller than the decoder's steps, so the callback runs only when the count has
  // changed.
  if (consumed == m_nToldConsumed || !m_progress) return;
  m_nToldConsumed = consumed;
  m_progress(consumed);
}

std::size_t CDecodedSource::Read(void* buffer, std::size_t size) {
  if (m_bOnFallback) return m_fallbackPackage.Read(buffer, size);
  const std::size_t got = m_pHandOver->Take(buffer, size);
  m_nDelivered += got;
  TellProgress();
  // The result matters only once Take returns 0, when the decoder has ended and its result is
  // final.
  if (got > 0 || m_pHandOver->GetResult() != Result::kUnusual || !m_fallback) return got;
  // The package again from its start, decoded another way, and read on
  // from where the reader stands.
  m_bOnFallback = true;
  // The new package must reach at least as far as the reader already is: after 1000 delivered
  // bytes, one of 900 cannot be continued and counts as damaged.
  if (!m_fallback(m_fallbackPackage) || m_fallbackPackage.GetLength() < m_nDelivered) {
    m_fallbackResult = Result::kDataError;
    m_fallbackPackage = platform::CFile();
    return 0;
  }
  m_fallbackPackage.Seek(m_nDelivered);
  return m_fallbackPackage.Read(buffer, size);
}

CDecodedSource::Result CDecodedSource::Finish() {
  char rest[1 << 14];
  // Draining also lets the decoder run to its end, as it would otherwise wait on a full ring.
  // These reads may still change over to the fallback, whose result Verdict then gives.
  while (Read(rest, sizeof rest) > 0) {
  }
  return Verdict();
}

bool CDecodedSource::HasFailed() const {
  if (m_bOnFallback) return m_fallbackResult != Result::kOk;
  // Until the decoder has ended, m_result holds only its initial kOk.
  return m_pHandOver->HasEnded() && m_pHandOver->GetResult() != Result::kOk;
}

CDecodedSource::Result CDecodedSource::Verdict() const {
  if (m_bOnFallback) return m_fallbackResult;
  return m_pHandOver->GetResult();
}

}  // namespace vorpa::tool
