// Where the tool's parallel engine writes: one function starts the target as
// a replacing file, hands the engine a sink on it, and puts it in place,
// flushed, only when it is complete.
#pragma once

#include <functional>
#include <string>

#include "codec/byte_stream.h"

namespace vorpa::cli {

enum class EngineOutput {
  kWritten,    // produced and flushed
  kNotOpened,  // the target could not be created
  kFailed,     // the producer said so; what was written stays
};

// Creates `target` and runs `produce` on a sink that writes to it. Raises
// what the file or the producer raise.
EngineOutput WriteThroughEngine(const std::u16string& target,
                                const std::function<bool(engine::IByteSink&)>& produce);

}  // namespace vorpa::cli
