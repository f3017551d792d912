#include "tool/file_operation.h"

#include "interface/arguments.h"
#include "platform/file_stamp.h"
#include "vorpa.h"

namespace vorpa::tool {

std::int32_t RunFileOperation(const std::u16string& source, const FileOperation& operation,
                              const ProgressFeed& feed, EngineFailure& failure,
                              FileOperationNotes*) {
  const bool bToDerivedFile = !operation.bExplicitTarget && !operation.bStandardOutput;
  if (operation.nThreads <= 1 && bToDerivedFile) {
    const auto stamp = StampOf(source);  // before the codec's reads move the access time
    const auto* wide = reinterpret_cast<const VORPA_WCHAR*>(source.c_str());
    const std::int32_t result = operation.bCompress ? CompressFile(wide) : UncompressFile(wide);
    if (result == VORPA_OK && stamp) platform::ApplyFileStampTo(operation.strTarget, *stamp);
    return result;
  }
  // The exports' result codes for the same outcomes.
  if (TrimmedArgument(source.c_str()).empty()) return VORPA_EMPTY_PATH;
  EngineTarget target;
  target.bStandardOutput = operation.bStandardOutput;
  if (operation.bExplicitTarget) target.path = operation.strTarget;
  const unsigned threads = operation.nThreads;
  const bool bDone =
      operation.bCompress
          ? CompressWithEngine(source, threads, target, feed, &failure)
          : DecompressWithEngine(source, std::nullopt, threads, target, feed, &failure);
  return bDone ? VORPA_OK : VORPA_STEP_2;
}

}  // namespace vorpa::tool
