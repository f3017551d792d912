// Where the tool's parallel engine writes: a file, started as a replacing
// file, handed to the engine as a sink and put in place, flushed and
// carrying its source's times and mode, only when it is complete; or
// standard output.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/byte_stream.h"
#include "platform/file_stamp.h"

namespace vorpa::tool {

enum class EngineOutput {
  kWritten,    // produced and flushed
  kNotOpened,  // the target could not be created
  kFailed,     // the producer said so; what was written stays
};

using Producer = std::function<bool(platform::IByteSink&)>;

// Creates `target` and runs `produce` on a sink that writes to it; `stamp`
// (times, mode) is set on the complete file before it takes the final name.
// Raises what the file or the producer raise.
EngineOutput WriteThroughEngine(const std::u16string& target,
                                const std::optional<platform::FileStamp>& stamp,
                                const Producer& produce);

// Runs `produce` on a sink that writes to standard output.
EngineOutput WriteToStandardOutput(const Producer& produce);

}  // namespace vorpa::tool
