// The inverse transform of one block: from its last column (in
// `workspace.bytes`) the bytes in text order, written over it. Two chains
// walk at once, one forward from the origin and one backward from the end,
// each through half the block; memory latency, not work, bounds them.
#pragma once

#include "engine/decoder/block_workspace.h"

namespace vorpa::engine::decoder {

void InvertTransform(BlockWorkspace& workspace);

}  // namespace vorpa::engine::decoder
