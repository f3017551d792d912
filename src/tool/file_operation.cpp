#include "tool/file_operation.h"

#include "interface/arguments.h"
#include "vorpa.h"

namespace vorpa::tool {
std::int32_t RunFileOperation(const std::u16string& source, const FileOperation& operation,
                              const ProgressFeed& feed, EngineFailure& failure,
                              FileOperationNotes* notes) {
  if (notes) *notes = {};
  // Every file runs on the parallel engine, at any thread count: its own
  // block encoder writes the library's bytes and its own decoder gives the
  // library's verdict, both faster (the exports keep libbz2).
  // The exports' result codes for the same outcomes.
  if (!operation.bStandardInput && TrimmedArgument(source.c_str()).empty()) {
    return VORPA_EMPTY_PATH;
  }
  EngineTarget target;
  target.bStandardOutput = operation.bStandardOutput;
  target.bKeepPartial = operation.bKeepPartial;
  target.bOnlyWhereFree = operation.bOnlyWhereFree;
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
