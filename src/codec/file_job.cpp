#include "codec/file_job.h"

#include "codec/codec_texts.h"
#include "notify/notifications.h"
#include "notify/registry.h"
#include "platform/file_stream.h"
#include "platform/replacing_file.h"

namespace vorpa {
namespace {

using platform::CFile;
using platform::CReplacingFile;
using platform::ShareMode;

void NotifyError(const char16_t* text) {
  NotifyListeners(WM_BZ_ERROR, reinterpret_cast<platform::WParam>(text), 0);
}

// A compression is done when its stream has ended; a decompression once its
// file is in place.
void NotifyDone(FileJobKind kind) {
  if (kind == FileJobKind::kCompress) {
    NotifyListeners(WM_BZ_PACK_DONE, reinterpret_cast<platform::WParam>(codec_texts::kCompressed),
                    0);
  } else {
    NotifyListeners(WM_BZ_UNPACK_DONE, 0, 0);
  }
}

FileJobResult RunIntoStream(const FileJob& job, IFileEngine& engine, CFile& source) {
  const bool bDone = engine.Run(source, *job.pStream);
  source.Close();
  if (!bDone) return FileJobResult::kFailed;
  NotifyDone(job.kind);
  return FileJobResult::kDone;
}

}  // namespace

FileJobResult RunFileJob(const FileJob& job, IFileEngine& engine, std::u16string* targetPath) {
  CFile opened;
  CFile& source = job.pOpenSource ? *job.pOpenSource : opened;
  if (!job.pOpenSource && !source.OpenForReading(std::u16string(job.source), ShareMode::kRead)) {
    if (job.pOpenError) *job.pOpenError = source.LastOpenError();
    NotifyError(codec_texts::kSourceNotOpened);
    return FileJobResult::kSourceNotOpened;
  }
  if (job.sourceOpened) job.sourceOpened(source);
  if (job.pStream) return RunIntoStream(job, engine, source);
  // Others may read and write the target meanwhile. It is written beside its
  // name and put in place once complete, so a failure never spoils a file
  // that was there.
  const std::u16string path = job.target(source);
  CReplacingFile target;
  if (!job.bKeepPartial) target.DropWhenAbandoned();
  if (job.bOnlyWhereFree) target.PlaceOnlyWhereFree();
  if (path.empty() || !target.Create(path, ShareMode::kReadWrite)) {
    if (job.pOpenError) *job.pOpenError = target.LastOpenError();
    NotifyError(codec_texts::kTargetNotOpened);
    return FileJobResult::kTargetNotOpened;
  }
  if (targetPath) *targetPath = path;
  platform::CFileSink sink(target.GetFile());
  if (!engine.Run(source, sink)) {
    target.Abandon();
    return FileJobResult::kFailed;
  }
  if (job.kind == FileJobKind::kCompress) NotifyDone(job.kind);
  if (job.beforePlacing) job.beforePlacing(target.GetFile());
  // The target goes in place last, so that a failure to close either file
  // leaves the final name as it was.
  target.Close();
  source.Close();
  target.Commit();
  if (job.kind == FileJobKind::kDecompress) NotifyDone(job.kind);
  return FileJobResult::kDone;
}

}  // namespace vorpa
