// The last stage of a block: the bytes in text order (randomised blocks
// undone first) through bzip2's first run-length code, four equal bytes and
// a count, into the output a chunk at a time, with the block CRC checked.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/decoder/block_workspace.h"

namespace vorpa::engine::decoder {

class IBlockOutput {
 public:
  virtual void Push(const std::uint8_t* data, std::size_t size) = 0;

 protected:
  ~IBlockOutput() = default;
};

// False when the block ends where a run's count is due (libbz2 finds that
// corrupt) or its CRC differs; what was pushed then is not the block's.
bool WriteRuns(BlockWorkspace& workspace, IBlockOutput& output);

}  // namespace vorpa::engine::decoder
