// One file through the parallel engine, as the codec's file job runs the
// library's engine: the same target names, the same notifications, true when
// the whole output is written. The source is a path or standard input, opened
// once (a pipe or a FIFO has no second reading); the output gets the source's
// times and mode where it is a regular file. What the decoder finds beyond
// its limits goes to the library's decoder instead, for every kind of
// target, where the source can be read again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_stamp.h"
#include "tool/failure_reason.h"
#include "tool/parallel_file_engines.h"

namespace vorpa::tool {

// Where an output goes: standard output, or a file (`path`, or the name
// derived from the source).
struct EngineTarget {
  std::optional<std::u16string> path;
  bool bStandardOutput = false;
  // False: a failed file output leaves no file where there was none.
  bool bKeepPartial = true;
  // True: a file output takes its name only while no file has it.
  bool bOnlyWhereFree = false;
};

// A failure the tool names itself (a source or a target that does not open,
// out of memory, a full disk) rather than through the codec's notification:
// the path at fault and what failed.
struct EngineFailure {
  enum class Step { kNone, kOpening, kCreating, kWriting, kCompressing, kDecompressing };
  std::u16string strPath;
  Step step = Step::kNone;  // kNone: nothing named; the notifications told
  Reason reason;
};

// What a run takes besides its two ends.
struct EngineSettings {
  int level = 9;                // compressing: bzip2's -1 to -9
  bool bStandardInput = false;  // the source is standard input (its name unused), read once
  // Decompressing: check the source as the bzip2 tool tests it (the
  // target is unused, nothing is written).
  bool bTestOnly = false;
  // Decompressing: set to whether good streams were followed by bytes that
  // begin no stream (a failure unless testing, as bzip2 -t warns and passes).
  bool* pTrailingGarbage = nullptr;
  // Decompressing: the bzip2 tool's verdict (such bytes a warning, an empty
  // source truncated); testing always has it.
  bool bBzip2Verdict = false;
};

// Writes the target (by default `source` + ".bz2").
bool CompressWithEngine(const std::u16string& source, unsigned threads,
                        const EngineTarget& target = {}, const ProgressFeed& feed = {},
                        EngineFailure* failure = nullptr, const EngineSettings& settings = {});

// Writes the target; by default `folder` + the source's file name, or the
// source's full path, less the last four characters.
bool DecompressWithEngine(const std::u16string& source, std::optional<std::u16string_view> folder,
                          unsigned threads, const EngineTarget& target = {},
                          const ProgressFeed& feed = {}, EngineFailure* failure = nullptr,
                          const EngineSettings& settings = {});
// The same with the parallel decoder's options as given (a test adds
// candidates that drive it beyond its limits).
bool DecompressWithEngine(const std::u16string& source, std::optional<std::u16string_view> folder,
                          const engine::CParallelDecompressor::Options& decoder,
                          const EngineTarget& target, const ProgressFeed& feed,
                          EngineFailure* failure, const EngineSettings& settings = {});

// The times and mode of the file at `path`, for an output the library's
// codec writes; nullopt when it cannot be opened or is no regular file.
std::optional<platform::FileStamp> StampOf(const std::u16string& path);

// -T as given, or every online processor.
unsigned ThreadsToUse(unsigned requested);

}  // namespace vorpa::tool
