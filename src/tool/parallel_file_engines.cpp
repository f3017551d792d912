/*
 * Runs the parallel compressor and decompressor over an open file and reports progress on the way.
 * In both Run methods a CProgressTeller serves as the engine's progress callback, sending each
 * count to the notification listeners and, if one is set, to the feed. Decompressing also turns
 * the decoder's result into success or failure, which depends on whether the bzip2 tool's verdict
 * was asked for.
 */
#include "tool/parallel_file_engines.h"

#include <memory>

#include "codec/codec_texts.h"
#include "engine/parallel_compressor.h"
#include "notify/notifications.h"
#include "notify/registry.h"
#include "platform/file_stream.h"
#include "tool/progress_scale.h"

namespace vorpa::tool {
namespace {

constexpr std::size_t kReadBytes = std::size_t{1} << 20;

// The notification `id` and the feed for `consumed` bytes of `source`.
class CProgressTeller {
 public:
  CProgressTeller(std::uint32_t id, const platform::CFile& source, const ProgressFeed& feed)
      : m_nId(id), m_nLength(source.GetLength()), m_scale(m_nLength), m_feed(feed) {}
  void operator()(std::uint64_t consumed) const {
    // Total and count are shifted alike: a 5 GiB source has a shift of 2, so its total goes out as
    // 1,342,177,280. The feed below gets the unscaled numbers.
    NotifyListeners(m_nId, m_scale.Total(), m_scale.Done(consumed));
    if (m_feed) m_feed(consumed, m_nLength);
  }

 private:
  std::uint32_t m_nId;
  // Must stay declared before m_scale, which is initialized from it.
  std::uint64_t m_nLength;
  CProgressScale m_scale;
  // A reference to the engine's own feed, so a teller must not outlive the engine.
  const ProgressFeed& m_feed;
};

}  // namespace

bool CParallelCompressEngine::Run(platform::CFile& source, platform::IByteSink& target) {
  const CProgressTeller tell(WM_BZ_PACK_PROGRESS, source, m_feed);
  engine::CParallelCompressor::Options options{m_nThreads, tell};
  options.level = m_nLevel;
  engine::CParallelCompressor compressor(options, target);
  const auto buffer = std::make_unique_for_overwrite<char[]>(kReadBytes);
  for (std::size_t read; (read = source.Read(buffer.get(), kReadBytes)) > 0;) {
    compressor.Write(buffer.get(), read);
  }
  compressor.Finish();
  return true;
}

bool CParallelDecompressEngine::Run(platform::CFile& source, platform::IByteSink& target) {
  const CProgressTeller tell(WM_BZ_UNPACK_PROGRESS, source, m_feed);
  tell(0);
  // Works on a copy, so m_options never keeps a callback that refers to this call's teller.
  engine::CParallelDecompressor::Options options = m_options;
  options.progress = tell;
  platform::CFileSource input(source);
  engine::CParallelDecompressor decoder(options);
  m_result = decoder.Run(input, target);
  const unsigned streams = decoder.StreamsDecoded();
  // A bad magic after at least one decoded stream means trailing bytes; with no stream before it,
  // the source is no bzip2 data at all.
  m_bTrailingGarbage = m_result == Result::kMagicError && streams > 0;
  // The bzip2 tool finds an empty file truncated.
  if (m_bBzip2Verdict && m_result == Result::kOk && streams == 0) m_result = Result::kTruncated;
  if (m_result == Result::kOk || (m_bBzip2Verdict && m_bTrailingGarbage)) return true;
  if (m_result != Result::kUnusual) {
    NotifyListeners(WM_BZ_ERROR, reinterpret_cast<platform::WParam>(codec_texts::kDecompressFailed),
                    0);
  }
  return false;
}

}  // namespace vorpa::tool
