#include "tool/engine_file.h"

#include <exception>
#include <new>

#include "codec/bzip2_codec.h"
#include "codec/bzip2_engines.h"
#include "codec/codec_texts.h"
#include "notify/notifications.h"
#include "notify/registry.h"
#include "platform/file.h"
#include "platform/filesystem.h"
#include "platform/path.h"
#include "platform/standard_output.h"

namespace vorpa::tool {
namespace {

using platform::CFile;

class CStandardOutputSink final : public platform::IByteSink {
 public:
  void Write(const void* data, std::size_t size) override {
    platform::WriteStandardOutput(data, size);
    m_nWritten += size;
  }
  std::uint64_t Written() const { return m_nWritten; }

 private:
  std::uint64_t m_nWritten = 0;
};

// A test's output: checked by the decoder, kept nowhere.
class CDiscardingSink final : public platform::IByteSink {
 public:
  void Write(const void*, std::size_t) override {}
};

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
    const bool bDiskFull = IsOutputFullFailure(caught);
    if (guard.named && (bMemory || bDiskFull)) {
      *guard.named =
          bDiskFull ? EngineFailure{guard.target, EngineFailure::Step::kWriting, ReasonOf(caught)}
                    : EngineFailure{guard.source, guard.step, ReasonOf(caught)};
      return false;
    }
  }
  NotifyListeners(WM_BZ_ERROR, reinterpret_cast<platform::WParam>(guard.failure), 0);
  return false;
}

// The job for `source` (a path, or standard input) into `target`: standard
// output, or a file that gets the source's times and mode before it takes
// its name. The source is opened once: a pipe has no second reading.
struct JobEnds {
  FileJob job;
  CFile standardInput;
  bool bRereadable = false;  // a file opened by path, which a second job may read again
  std::optional<platform::FileStamp> stamp;
  CStandardOutputSink output;
  CDiscardingSink nothing;
  int nOpenError = 0;
  std::u16string strTargetPath;  // the target file's path once it was decided
};

// The open that failed, with its path and the system's reason.
void NameOpenFailure(FileJobResult result, const JobEnds& ends, EngineFailure* failure) {
  if (!failure) return;
  if (result == FileJobResult::kSourceNotOpened) {
    *failure = {std::u16string(ends.job.source), EngineFailure::Step::kOpening,
                Reason::System(ends.nOpenError)};
  } else if (result == FileJobResult::kTargetNotOpened) {
    *failure = {ends.strTargetPath, EngineFailure::Step::kCreating,
                Reason::System(ends.nOpenError)};
  }
}

// False, told as a source that does not open, when standard input is the
// source and cannot be had.
bool Prepare(JobEnds& ends, FileJobKind kind, const std::u16string& source,
             const EngineTarget& target, const EngineSettings& settings,
             std::function<std::u16string(const CFile&)> derived) {
  ends.job.kind = kind;
  ends.job.source = source;
  ends.job.bKeepPartial = target.bKeepPartial;
  ends.job.bOnlyWhereFree = target.bOnlyWhereFree;
  ends.job.pOpenError = &ends.nOpenError;
  if (settings.bStandardInput) {
    if (!ends.standardInput.OpenStandardInput()) {
      NotifyListeners(WM_BZ_ERROR,
                      reinterpret_cast<platform::WParam>(codec_texts::kSourceNotOpened), 0);
      return false;
    }
    ends.job.pOpenSource = &ends.standardInput;
  }
  ends.job.sourceOpened = [&ends, bNamed = !settings.bStandardInput](const CFile& opened) {
    // Before reading moves its times; a pipe or a device has none to give,
    // and standard input, as bzip2 has it, none to pass on.
    platform::FileStamp stamp;
    if (!bNamed || !platform::ReadFileStamp(opened, stamp)) return;
    ends.stamp = stamp;
    ends.bRereadable = true;
  };
  if (settings.bTestOnly) {
    ends.job.pStream = &ends.nothing;
    return true;
  }
  if (target.bStandardOutput) {
    ends.job.pStream = &ends.output;
    return true;
  }
  ends.job.target = [&ends, path = target.path, derived = std::move(derived)](const CFile& opened) {
    ends.strTargetPath = path ? *path : derived(opened);
    return ends.strTargetPath;
  };
  ends.job.beforePlacing = [&ends](CFile& file) {
    // As bzip2 does, without failing the output where the system refuses.
    if (ends.stamp) platform::ApplyFileStamp(file, *ends.stamp);
  };
  return true;
}

// The target's path as a message names it.
std::u16string TargetNameOf(const EngineTarget& target, const std::u16string& derived) {
  return target.bStandardOutput ? u"standard output" : target.path.value_or(derived);
}

}  // namespace

unsigned ThreadsToUse(unsigned requested) {
  return requested != 0 ? requested : engine::DefaultThreadCount();
}

bool CompressWithEngine(const std::u16string& source, unsigned threads, const EngineTarget& target,
                        const ProgressFeed& feed, EngineFailure* failure,
                        const EngineSettings& settings) {
  JobEnds ends;
  if (!Prepare(ends, FileJobKind::kCompress, source, target, settings, [&source](const CFile&) {
        return CBZip2Codec::CompressTargetOf(source, std::nullopt);
      })) {
    return false;
  }
  const Guard guard{codec_texts::kCompressFailed, failure, source,
                    TargetNameOf(target, CBZip2Codec::CompressTargetOf(source, std::nullopt)),
                    EngineFailure::Step::kCompressing};
  return Guarded(guard, [&] {
    CParallelCompressEngine engine(threads, feed, settings.level);
    const FileJobResult result = RunFileJob(ends.job, engine);
    NameOpenFailure(result, ends, failure);
    return result == FileJobResult::kDone;
  });
}

bool DecompressWithEngine(const std::u16string& source, std::optional<std::u16string_view> folder,
                          unsigned threads, const EngineTarget& target, const ProgressFeed& feed,
                          EngineFailure* failure, const EngineSettings& settings) {
  engine::CParallelDecompressor::Options decoder;
  decoder.threads = threads;
  return DecompressWithEngine(source, folder, decoder, target, feed, failure, settings);
}

bool DecompressWithEngine(const std::u16string& source, std::optional<std::u16string_view> folder,
                          const engine::CParallelDecompressor::Options& decoder,
                          const EngineTarget& target, const ProgressFeed& feed,
                          EngineFailure* failure, const EngineSettings& settings) {
  JobEnds ends;
  const auto named = [folder](const CFile& opened) {
    return CBZip2Codec::DecompressTargetOf(opened.GetFilePath(), folder);
  };
  if (!Prepare(ends, FileJobKind::kDecompress, source, target, settings, named)) return false;
  const std::u16string derived =
      CBZip2Codec::DecompressTargetOf(platform::FullPathOf(source), folder);
  const Guard guard{codec_texts::kDecompressFailed, failure, source, TargetNameOf(target, derived),
                    EngineFailure::Step::kDecompressing};
  return Guarded(guard, [&] {
    CParallelDecompressEngine engine(decoder, feed);
    if (settings.bTestOnly || settings.bBzip2Verdict) engine.JudgeAsTheBzip2Tool();
    const FileJobResult result = RunFileJob(ends.job, engine);
    NameOpenFailure(result, ends, failure);
    if (settings.pTrailingGarbage) *settings.pTrailingGarbage = engine.FoundTrailingGarbage();
    if (result == FileJobResult::kDone) return true;
    // Beyond the engine's limits the library's decoder decides, from the
    // start: a file target was abandoned; standard output only while it has
    // had nothing yet. A pipe's bytes are gone once read: no second reading.
    const bool bUnusual = result == FileJobResult::kFailed &&
                          engine.LastResult() == CParallelDecompressEngine::Result::kUnusual;
    if (!bUnusual) return false;
    if (ends.output.Written() > 0 || !ends.bRereadable) {
      NotifyListeners(WM_BZ_ERROR,
                      reinterpret_cast<platform::WParam>(codec_texts::kDecompressFailed), 0);
      return false;
    }
    const CBZip2Codec codec(nullptr);
    CBZip2Decompressor fallback(codec);
    return RunFileJob(ends.job, fallback) == FileJobResult::kDone;
  });
}

std::optional<platform::FileStamp> StampOf(const std::u16string& path) {
  platform::FileStatus status;
  if (!platform::GetFileStatus(path, status) || status.bIsSpecial) return std::nullopt;
  CFile file;
  platform::FileStamp stamp;
  if (!file.OpenForReading(path, platform::ShareMode::kReadWrite)) return std::nullopt;
  if (!platform::ReadFileStamp(file, stamp)) return std::nullopt;
  return stamp;
}

}  // namespace vorpa::tool
