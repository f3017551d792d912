/*
 * Compresses a file to bzip2 and back with libbz2. CBZip2Codec's Compress and Decompress describe
 * the work as a FileJob, with a function that names the target, and RunFileJob runs it with the
 * matching engine. Each engine's Run sets up a stream and two buffers, then loops: hand over
 * input, call the library, write what came out, notify the listeners. A library error inside these
 * loops sends an error notification, may show a message box and ends the run with false;
 * exceptions from reading or writing are not caught here.
 */
#include "codec/bzip2_codec.h"

#include <memory>
#include <string>

#include "codec/bzip2_engines.h"
#include "codec/bzip2_stream.h"
#include "codec/codec_texts.h"
#include "codec/file_job.h"
#include "notify/notifications.h"
#include "notify/registry.h"
#include "platform/file.h"
#include "platform/path.h"
#include "platform/system.h"

namespace vorpa {
namespace {

using platform::CFile;

constexpr std::u16string_view kExtension = u".bz2";

void Notify(std::uint32_t id, platform::WParam wParam, platform::LParam lParam) {
  NotifyListeners(id, wParam, lParam);
}

// The notification carries the bare pointer, so the text must outlive the listeners' handling of
// it.
void NotifyError(const char16_t* text) {
  Notify(WM_BZ_ERROR, reinterpret_cast<platform::WParam>(text), 0);
}

// Sizes of 4 GiB and more wrap: a source of 5 GiB is announced as 1073741824 bytes.
std::uint32_t Low32(std::uint64_t value) { return static_cast<std::uint32_t>(value); }

}  // namespace

std::u16string CBZip2Codec::CompressTargetOf(std::u16string_view source,
                                             std::optional<std::u16string_view> target) {
  // "a.txt" without a target becomes "a.txt.bz2"; a target "b" becomes "b.bz2", while "b.bz2"
  // stays. The comparison is case-sensitive, so "b.BZ2" becomes "b.BZ2.bz2".
  if (!target) return std::u16string(source) + std::u16string(kExtension);
  // The size test keeps the unsigned subtraction from wrapping for targets shorter than four
  // characters.
  const std::u16string_view last = target->substr(target->size() > 4 ? target->size() - 4 : 0);
  if (last == kExtension) return std::u16string(*target);
  return std::u16string(*target) + std::u16string(kExtension);
}

// Beside the source or in `folder`; never in place of a folder: dropped from
// a full path, the four characters would eat into it when the name is no
// longer than they are.
std::u16string CBZip2Codec::DecompressTargetOf(const std::u16string& sourceFullPath,
                                               std::optional<std::u16string_view> folder) {
  const std::u16string name = DecompressedNameOf(platform::FileNameOf(sourceFullPath));
  // An empty result stands for a name too short to lose its extension.
  if (name.empty()) return {};
  if (!folder) return sourceFullPath.substr(0, sourceFullPath.size() - kExtension.size());
  return platform::WithSeparator(*folder) + name;
}

namespace {

struct Buffers {
  explicit Buffers(std::size_t inputSize)
      : input(std::make_unique_for_overwrite<char[]>(inputSize)),
        output(std::make_unique_for_overwrite<char[]>(CBZip2Codec::kOutputBuffer)) {}
  std::unique_ptr<char[]> input;
  std::unique_ptr<char[]> output;
};

struct CompressJob {
  const CBZip2Codec& codec;
  CBZip2Stream& stream;
  CFile& source;
  platform::IByteSink& target;
  char* input;
  char* output;
  std::uint32_t sourceSize;
  std::uint32_t total = 0;  // wraps like the 32-bit count the notifications carry
};

void HandWholeOutput(CompressJob& job) {
  // Makes the library start again at the front of the buffer, so whatever it holds must have been
  // written before.
  job.stream.HandOutput(job.output, CBZip2Codec::kOutputBuffer);
}

// Reads the source chunk by chunk into the library. True when the source is
// exhausted, false after a failed library call.
bool RunPhase(CompressJob& job) {
  for (;;) {
    // New input is read only once the library has taken all of the last chunk, as both use the
    // same buffer.
    if (job.stream.Record().avail_in == 0) {
      const std::size_t read = job.source.Read(job.input, CBZip2Codec::kCompressChunk);
      job.total += static_cast<std::uint32_t>(read);
      // Also sent for the empty read at the end, which repeats the final total.
      Notify(WM_BZ_PACK_PROGRESS, job.sourceSize,
             static_cast<platform::LParam>(static_cast<std::int32_t>(job.total)));
      job.stream.HandInput(job.input, read);
      if (read == 0) return true;
    }
    const int result = job.stream.Compress(BZ_RUN);
    if (result != BZ_RUN_OK) {
      job.codec.ReportError(result);
      NotifyError(codec_texts::kCompressFailed);
      return false;
    }
    if (job.stream.Record().avail_out != 0) continue;
    const bz_stream& record = job.stream.Record();
    // On the first pass no output space has been handed over, so avail_out is 0 although nothing
    // was produced. Writing then would put an uninitialised buffer into the target; a total above
    // 0 means that the buffer really is full.
    if (record.total_out_lo32 != 0 || record.total_out_hi32 != 0) {
      job.target.Write(job.output, CBZip2Codec::kOutputBuffer);
    }
    HandWholeOutput(job);
  }
}

bool FinishPhase(CompressJob& job) {
  // An empty source reaches this point before any output space was handed
  // over, and the library refuses to finish into none.
  if (!job.stream.OutputHandedOver()) HandWholeOutput(job);
  for (;;) {
    const int result = job.stream.Compress(BZ_FINISH);
    if (result != BZ_FINISH_OK && result != BZ_STREAM_END) {
      job.codec.ReportError(result);
      NotifyError(codec_texts::kFinishFailed);
      return false;
    }
    // The first write also carries what RunPhase left in a partly filled buffer, because that
    // buffer is not handed over anew. Later writes hold only what the last call produced.
    job.target.Write(job.output, CBZip2Codec::kOutputBuffer - job.stream.Record().avail_out);
    if (result == BZ_STREAM_END) return true;
    HandWholeOutput(job);
  }
}

struct DecompressJob {
  const CBZip2Codec& codec;
  CBZip2Stream& stream;
  platform::IByteSink& target;
  char* output;
  std::uint32_t sourceSize;
  std::uint32_t consumedBefore = 0;  // input of the streams already ended
  // Stays false for an empty source: its stream is started but gets no data, and DecodeAll then
  // reports success instead of an unexpected end.
  bool fedSinceStart = false;
};

bool FailDecompression(DecompressJob& job, int result) {
  job.codec.ReportError(result);
  NotifyError(codec_texts::kDecompressFailed);
  return false;
}

// Decodes what the stream holds of one chunk. A stream that ends inside the
// chunk is followed by the next one, as concatenated bzip2 files are.
bool DecodeChunk(DecompressJob& job) {
  for (;;) {
    // The next stream is started only when input is left for it. A source that ends exactly with a
    // stream therefore leaves none started, which is how DecodeAll tells a whole file from a
    // truncated one.
    if (!job.stream.IsStarted()) {
      const int started = job.stream.StartDecompression();
      if (started != BZ_OK) return FailDecompression(job, started);
    }
    job.fedSinceStart = true;
    job.stream.HandOutput(job.output, CBZip2Codec::kOutputBuffer);
    const int result = job.stream.Decompress();
    if (result != BZ_OK && result != BZ_STREAM_END) return FailDecompression(job, result);
    const bz_stream& record = job.stream.Record();
    Notify(WM_BZ_UNPACK_PROGRESS, job.sourceSize,
           static_cast<platform::LParam>(
               static_cast<std::int32_t>(job.consumedBefore + record.total_in_lo32)));
    job.target.Write(job.output, CBZip2Codec::kOutputBuffer - record.avail_out);
    job.target.Flush();
    // The library counts input per stream, so ended streams are added up: after one of 100 bytes,
    // 50 bytes into the next are reported as 150.
    if (result == BZ_STREAM_END) {
      job.consumedBefore += record.total_in_lo32;
      // Read before End, which closes the stream this record belongs to. The next round hands over
      // no input again, so the rest of the chunk has to survive End and the new start.
      const bool moreInChunk = record.avail_in > 0;
      job.stream.End();
      if (!moreInChunk) return true;
    } else if (record.avail_out != 0) {
      // Space left in the output means the library stopped for want of input. With a full output
      // buffer the loop goes round again on the same chunk.
      return true;  // the chunk is used up
    }
  }
}

bool DecodeAll(DecompressJob& job, CFile& source, char* input) {
  for (;;) {
    const std::size_t read = source.Read(input, CBZip2Codec::kDecompressChunk);
    if (read == 0) break;
    job.stream.HandInput(input, read);
    if (!DecodeChunk(job)) return false;
  }
  // The source ended inside a stream: what arrived is in the target, but the
  // file is not whole.
  if (job.stream.IsStarted() && job.fedSinceStart) return FailDecompression(job, BZ_UNEXPECTED_EOF);
  return true;
}

}  // namespace

bool CBZip2Compressor::Run(CFile& source, platform::IByteSink& target) {
  const std::uint32_t sourceSize = Low32(source.GetLength());
  CBZip2Stream stream(CBZip2Stream::Direction::kCompress);
  if (stream.StartCompression(m_nBlockSize) != BZ_OK) return false;
  Buffers buffers(CBZip2Codec::kCompressChunk);
  CompressJob job{m_codec,   stream, source, target, buffers.input.get(), buffers.output.get(),
                  sourceSize};
  // FinishPhase runs only after the whole source went in; after a failed RunPhase the stream is
  // not completed.
  return RunPhase(job) && FinishPhase(job);
}

bool CBZip2Decompressor::Run(CFile& source, platform::IByteSink& target) {
  const std::uint32_t sourceSize = Low32(source.GetLength());
  CBZip2Stream stream(CBZip2Stream::Direction::kDecompress);
  if (stream.StartDecompression() != BZ_OK) {
    NotifyError(codec_texts::kStartFailed);
    return false;
  }
  // Tells the listeners the size before the first chunk is decoded.
  Notify(WM_BZ_UNPACK_PROGRESS, sourceSize, 0);
  Buffers buffers(CBZip2Codec::kDecompressChunk);
  DecompressJob job{m_codec, stream, target, buffers.output.get(), sourceSize};
  return DecodeAll(job, source, buffers.input.get());
}

bool CBZip2Codec::Compress(std::u16string_view sourcePath,
                           std::optional<std::u16string_view> targetPath, std::int32_t blockSize) {
  // Cleared first, so that a job failing early does not leave the path of the previous call.
  m_strTargetPath.clear();
  CBZip2Compressor engine(*this, blockSize);
  FileJob job;
  job.kind = FileJobKind::kCompress;
  job.source = sourcePath;
  job.target = [&](const CFile&) { return CompressTargetOf(sourcePath, targetPath); };
  return RunFileJob(job, engine, &m_strTargetPath) == FileJobResult::kDone;
}

bool CBZip2Codec::Decompress(std::u16string_view sourcePath,
                             std::optional<std::u16string_view> folder) {
  m_strTargetPath.clear();
  CBZip2Decompressor engine(*this);
  FileJob job;
  job.kind = FileJobKind::kDecompress;
  job.source = sourcePath;
  // Uses the opened file's own path rather than `sourcePath`, because DecompressTargetOf expects a
  // full path to place the result beside the source.
  job.target = [&](const CFile& source) {
    return DecompressTargetOf(source.GetFilePath(), folder);
  };
  return RunFileJob(job, engine, &m_strTargetPath) == FileJobResult::kDone;
}

std::u16string CBZip2Codec::DecompressedNameOf(std::u16string_view fileName) {
  // "a.bz2" gives "a", while ".bz2" gives an empty name. Only the length is tested: the last four
  // characters go whatever they are, so "a.zip" also gives "a".
  if (fileName.size() <= kExtension.size()) return {};
  return std::u16string(fileName.substr(0, fileName.size() - kExtension.size()));
}

void CBZip2Codec::ReportError(std::int32_t code) const {
  // Without an owner window no box is shown, and a code that has no text is passed over in
  // silence; the callers send their notification in either case.
  if (!m_hWndOwner) return;
  const std::u16string_view text = codec_texts::ErrorTextFor(code);
  if (text.empty()) return;
  platform::ShowMessageBox(m_hWndOwner, std::u16string(text), codec_texts::kErrorBoxTitle,
                           platform::kMbIconHand);
}

}  // namespace vorpa
