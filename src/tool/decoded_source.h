// The package inside a compressed archive as a source read once, in order:
// the parallel decoder runs on a thread of its own and hands only verified
// blocks into a small bounded buffer, which the caller's thread reads as it
// goes. Nothing is decompressed into a file, and the reader can stop the
// decoder at any point (a foreign header, a failed entry): a bomb costs no
// more than the buffer. The archive's progress is told on the caller's
// thread, from its reads.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/parallel_decompressor.h"
#include "platform/byte_stream.h"
#include "platform/file.h"

namespace vorpa::tool {

class CDecodedSource final : public platform::IByteSource {
 public:
  using Result = engine::CParallelDecompressor::Result;
  // Archive bytes consumed so far.
  using Progress = std::function<void(std::uint64_t consumed)>;
  // Beyond the decoder's limits: the whole package decoded another way into
  // `package` (open at its start), or false. Only for an archive that can
  // be read again; called on the caller's thread.
  using Fallback = std::function<bool(platform::CFile& package)>;

  // `archive` (its first bytes included) outlives the source.
  CDecodedSource(platform::IByteSource& archive, unsigned threads, Progress progress,
                 Fallback fallback = {});
  ~CDecodedSource() override;  // stops the decoder where it is
  CDecodedSource(const CDecodedSource&) = delete;
  CDecodedSource& operator=(const CDecodedSource&) = delete;

  // 0 at the end of the decoded data, or once the decoder has failed (see
  // Verdict). Raises what reading the archive raised, on the decoder's side.
  std::size_t Read(void* buffer, std::size_t size) override;

  // Reads whatever is left (bytes after the package) and waits for the
  // decoder: kOk when every block, every stream CRC and the end are right.
  Result Finish();
  // Whether the decoder has already failed (Read then returned 0).
  bool HasFailed() const;
  // What kind of failure, once HasFailed.
  Result Verdict() const;

 private:
  class CHandOver;
  void Decode(platform::IByteSource& archive, unsigned threads);
  void TellProgress();

  std::unique_ptr<CHandOver> m_pHandOver;
  Progress m_progress;
  Fallback m_fallback;
  std::uint64_t m_nToldConsumed = 0;
  std::uint64_t m_nDelivered = 0;
  platform::CFile m_fallbackPackage;
  bool m_bOnFallback = false;
  Result m_fallbackResult = Result::kOk;
  std::thread m_decoder;
};

}  // namespace vorpa::tool
