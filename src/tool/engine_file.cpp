#include "tool/engine_file.h"

#include <exception>
#include <memory>
#include <new>

#include "codec/bzip2_codec.h"
#include "codec/codec_texts.h"
#include "codec/parallel_compressor.h"
#include "codec/parallel_decompressor.h"
#include "notify/notifications.h"
#include "notify/registry.h"
#include "platform/file.h"
#include "platform/file_stream.h"
#include "platform/path.h"
#include "tool/engine_output.h"
#include "tool/failure_reason.h"

namespace vorpa::tool {
namespace {

using platform::CFile;

constexpr std::size_t kReadBytes = std::size_t{1} << 20;

void NotifyError(const char16_t* text) {
  NotifyListeners(WM_BZ_ERROR, reinterpret_cast<platform::WParam>(text), 0);
}

// The notifications carry 32-bit counts, which wrap as the codec's do.
platform::LParam Count(std::uint64_t value) {
  return static_cast<platform::LParam>(
      static_cast<std::int32_t>(static_cast<std::uint32_t>(value)));
}

platform::WParam Size(const CFile& file) {
  return static_cast<platform::WParam>(static_cast<std::uint32_t>(file.GetLength()));
}

bool OpenSource(CFile& source, const std::u16string& path) {
  if (source.OpenForReading(path, platform::ShareMode::kRead)) return true;
  NotifyError(codec_texts::kSourceNotOpened);
  return false;
}

// Runs `work`; a failure of the files, the library or the memory is the
// step's failure. Out of memory and a full disk are named in `named` (the
// source's and the target's faults), anything else is told with `failure`.
struct Guard {
  const char16_t* failure;
  EngineFailure* named;
  const std::u16string& source;
  std::u16string target;
  EngineFailure::Step step;  // kCompressing, kDecompressing
};

template <typename Work>
bool Guarded(const Guard& guard, Work work) {
  try {
    return work();
  } catch (const std::exception& caught) {  // the files', libbz2's, memory, no thread to be had
    const bool bMemory = dynamic_cast<const std::bad_alloc*>(&caught) != nullptr;
    const bool bDiskFull = IsDiskFullFailure(caught);
    if (guard.named && (bMemory || bDiskFull)) {
      *guard.named =
          bDiskFull ? EngineFailure{guard.target, EngineFailure::Step::kWriting, ReasonOf(caught)}
                    : EngineFailure{guard.source, guard.step, ReasonOf(caught)};
      return false;
    }
  }
  NotifyError(guard.failure);
  return false;
}

// The target's path as a message names it.
std::u16string TargetNameOf(const EngineTarget& target, const std::u16string& derived) {
  return target.bStandardOutput ? u"standard output" : target.path.value_or(derived);
}

// The file target gets what the source carries beside its bytes.
EngineOutput WriteTarget(const EngineTarget& target, const std::u16string& derived,
                         const CFile& source, const Producer& produce) {
  if (target.bStandardOutput) return WriteToStandardOutput(produce);
  platform::FileStamp stamp;
  const bool bStamped = platform::ReadFileStamp(source, stamp);  // before reading moves its times
  return WriteThroughEngine(target.path.value_or(derived),
                            bStamped ? std::optional(stamp) : std::nullopt, produce);
}

}  // namespace

unsigned ThreadsToUse(unsigned requested) {
  return requested != 0 ? requested : engine::DefaultThreadCount();
}

bool CompressWithEngine(const std::u16string& sourcePath, unsigned threads,
                        const EngineTarget& target, const ProgressFeed& feed,
                        EngineFailure* failure) {
  CFile source;
  if (!OpenSource(source, sourcePath)) return false;
  const platform::WParam size = Size(source);
  const std::uint64_t length = source.GetLength();
  EngineOutput output = EngineOutput::kFailed;
  const std::u16string derived = CBZip2Codec::CompressTargetOf(sourcePath, std::nullopt);
  const Guard guard{codec_texts::kCompressFailed, failure, sourcePath,
                    TargetNameOf(target, derived), EngineFailure::Step::kCompressing};
  const bool bWritten = Guarded(guard, [&] {
    output = WriteTarget(target, derived, source, [&](platform::IByteSink& sink) {
      const auto progress = [&](std::uint64_t consumed) {
        NotifyListeners(WM_BZ_PACK_PROGRESS, size, Count(consumed));
        if (feed) feed(consumed, length);
      };
      engine::CParallelCompressor compressor({threads, progress}, sink);
      const auto buffer = std::make_unique_for_overwrite<char[]>(kReadBytes);
      for (std::size_t read; (read = source.Read(buffer.get(), kReadBytes)) > 0;) {
        compressor.Write(buffer.get(), read);
      }
      compressor.Finish();
      return true;
    });
    return output == EngineOutput::kWritten;
  });
  if (output == EngineOutput::kNotOpened) NotifyError(codec_texts::kTargetNotOpened);
  if (!bWritten) return false;
  NotifyListeners(WM_BZ_PACK_DONE, reinterpret_cast<platform::WParam>(codec_texts::kCompressed), 0);
  return true;
}

bool DecompressWithEngine(const std::u16string& sourcePath,
                          std::optional<std::u16string_view> folder, unsigned threads,
                          const EngineTarget& target, const ProgressFeed& feed,
                          EngineFailure* failure) {
  using Result = engine::CParallelDecompressor::Result;
  Result result = Result::kOk;
  {
    CFile source;
    if (!OpenSource(source, sourcePath)) return false;
    const platform::WParam size = Size(source);
    const std::uint64_t length = source.GetLength();
    NotifyListeners(WM_BZ_UNPACK_PROGRESS, size, 0);
    EngineOutput output = EngineOutput::kFailed;
    const std::u16string derived = CBZip2Codec::DecompressTargetOf(source.GetFilePath(), folder);
    const Guard guard{codec_texts::kDecompressFailed, failure, sourcePath,
                      TargetNameOf(target, derived), EngineFailure::Step::kDecompressing};
    const bool bWritten = Guarded(guard, [&] {
      output = WriteTarget(target, derived, source, [&](platform::IByteSink& sink) {
        engine::CParallelDecompressor::Options options;
        options.threads = threads;
        options.progress = [&](std::uint64_t consumed) {
          NotifyListeners(WM_BZ_UNPACK_PROGRESS, size, Count(consumed));
          if (feed) feed(consumed, length);
        };
        platform::CFileSource input(source);
        result = engine::CParallelDecompressor(options).Run(input, sink);
        return result == Result::kOk;
      });
      if (output == EngineOutput::kNotOpened) NotifyError(codec_texts::kTargetNotOpened);
      if (output == EngineOutput::kFailed && result != Result::kUnusual) {
        NotifyError(codec_texts::kDecompressFailed);
      }
      return output == EngineOutput::kWritten;
    });
    if (bWritten) {
      NotifyListeners(WM_BZ_UNPACK_DONE, 0, 0);
      return true;
    }
  }
  // Beyond the engine's limits: the single-threaded decoder decides, and
  // writes the target anew; it knows the derived name only.
  if (result != Result::kUnusual || target.path || target.bStandardOutput) return false;
  const auto stamp = StampOf(sourcePath);
  CBZip2Codec codec(nullptr);
  if (!codec.Decompress(sourcePath, folder)) return false;
  if (stamp)
    platform::ApplyFileStampTo(CBZip2Codec::DecompressTargetOf(sourcePath, folder), *stamp);
  return true;
}

std::optional<platform::FileStamp> StampOf(const std::u16string& path) {
  CFile file;
  platform::FileStamp stamp;
  if (!file.OpenForReading(path, platform::ShareMode::kReadWrite)) return std::nullopt;
  if (!platform::ReadFileStamp(file, stamp)) return std::nullopt;
  return stamp;
}

}  // namespace vorpa::tool
