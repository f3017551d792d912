// One file through the parallel engine, as CBZip2Codec does it on one
// thread: the same target names, the same notifications (progress, done, the
// codec's failure texts), true when the whole output is written. What the
// decoder finds beyond its limits goes to CBZip2Codec instead.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_stamp.h"
#include "tool/failure_reason.h"

namespace vorpa::tool {

// Where an output goes: standard output, or a file that gets the source's
// times and mode (`path`, or the name derived from the source).
struct EngineTarget {
  std::optional<std::u16string> path;
  bool bStandardOutput = false;
};

// Bytes of the source consumed and its full size, 64-bit, beside the
// notifications' 32-bit counts.
using ProgressFeed = std::function<void(std::uint64_t done, std::uint64_t total)>;

// A failure the tool names itself (out of memory, a full disk) rather than
// through the codec's notification: the path at fault and what failed.
struct EngineFailure {
  enum class Step { kNone, kWriting, kCompressing, kDecompressing };
  std::u16string strPath;
  Step step = Step::kNone;  // kNone: nothing named; the notifications told
  Reason reason;
};

// Writes the target (by default `source` + ".bz2").
bool CompressWithEngine(const std::u16string& source, unsigned threads,
                        const EngineTarget& target = {}, const ProgressFeed& feed = {},
                        EngineFailure* failure = nullptr);

// Writes the target; by default `folder` + the source's file name, or the
// source's full path, less the last four characters.
bool DecompressWithEngine(const std::u16string& source, std::optional<std::u16string_view> folder,
                          unsigned threads, const EngineTarget& target = {},
                          const ProgressFeed& feed = {}, EngineFailure* failure = nullptr);

// The times and mode of the file at `path`, for an output the library's
// codec writes; nullopt when it cannot be opened.
std::optional<platform::FileStamp> StampOf(const std::u16string& path);

// -T as given, or every online processor.
unsigned ThreadsToUse(unsigned requested);

}  // namespace vorpa::tool
