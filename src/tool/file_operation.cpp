#include "tool/file_operation.h"

#include "interface/arguments.h"
#include "platform/file_stamp.h"
#include "platform/filesystem.h"
#include "vorpa.h"

namespace vorpa::tool {
namespace {

// A FIFO or a device: the exports' codec and the stamp would open it twice.
bool IsSpecialFile(const std::u16string& path) {
  platform::FileStatus status;
  return platform::GetFileStatus(path, status) && status.bIsSpecial;
}

}  // namespace

std::int32_t RunFileOperation(const std::u16string& source, const FileOperation& operation,
                              const ProgressFeed& feed, EngineFailure& failure,
                              FileOperationNotes* notes) {
  if (notes) *notes = {};
  const bool bToDerivedFile = !operation.bExplicitTarget && !operation.bStandardOutput;
  // What the library's codec does not do runs on the parallel engine, at
  // any thread count.
  const bool bEngineOnly = operation.nLevel != 9 || operation.bStandardInput ||
                           operation.bTestOnly || !operation.bKeepPartial ||
                           operation.bBzip2Verdict || IsSpecialFile(source);
  // Compression runs on the engine at every thread count: its own block
  // encoder writes the same bytes as the library's codec, faster.
  if (operation.nThreads <= 1 && bToDerivedFile && !bEngineOnly && !operation.bCompress) {
    const auto stamp = StampOf(source);  // before the codec's reads move the access time
    const auto* wide = reinterpret_cast<const VORPA_WCHAR*>(source.c_str());
    const std::int32_t result = operation.bCompress ? CompressFile(wide) : UncompressFile(wide);
    if (result == VORPA_OK && stamp) platform::ApplyFileStampTo(operation.strTarget, *stamp);
    return result;
  }
  // The exports' result codes for the same outcomes.
  if (!operation.bStandardInput && TrimmedArgument(source.c_str()).empty()) {
    return VORPA_EMPTY_PATH;
  }
  EngineTarget target;
  target.bStandardOutput = operation.bStandardOutput;
  target.bKeepPartial = operation.bKeepPartial;
  // The target as decided; derived from the source only where none was
  // (standard input has no name to derive one from).
  if (operation.bExplicitTarget || operation.bStandardInput || !operation.strTarget.empty()) {
    target.path = operation.strTarget;
  }
  const unsigned threads = operation.nThreads;
  EngineSettings settings;
  settings.level = operation.nLevel;
  settings.bStandardInput = operation.bStandardInput;
  settings.bTestOnly = operation.bTestOnly;
  settings.bBzip2Verdict = operation.bBzip2Verdict;
  bool bTrailingGarbage = false;
  settings.pTrailingGarbage = &bTrailingGarbage;
  const bool bDone =
      operation.bCompress && !operation.bTestOnly
          ? CompressWithEngine(source, threads, target, feed, &failure, settings)
          : DecompressWithEngine(source, std::nullopt, threads, target, feed, &failure, settings);
  if (notes) notes->bTrailingGarbage = bTrailingGarbage;
  return bDone ? VORPA_OK : VORPA_STEP_2;
}

}  // namespace vorpa::tool
