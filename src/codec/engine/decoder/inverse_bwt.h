// The inverse transform of one block: from its last column (in
// `workspace.bytes`) the bytes in text order (at `workspace.Text()`). The walk
// through the rows is bound by memory latency, not work: it is cut into
// kChains pieces that walk at once, each from a row of its own until it
// meets the start of another, and the pieces are then joined in order from
// the origin's.
#pragma once

#include "engine/decoder/block_workspace.h"

namespace vorpa::engine::decoder {

void InvertTransform(BlockWorkspace& workspace);

}  // namespace vorpa::engine::decoder
