// The entropy stage's hot loop with the move-to-front list held in four
// AVX-512 registers (byte permutes need VBMI).
#pragma once

#include "engine/decoder/symbol_loop.h"

namespace vorpa::engine::decoder {

// Null where the CPU (or the build: x86-64 outside Windows, whose compilers
// do not align the stack for these registers) has no such path.
SymbolLoop Avx512SymbolLoop();

}  // namespace vorpa::engine::decoder
