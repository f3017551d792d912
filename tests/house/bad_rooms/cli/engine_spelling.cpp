// The engine through its own root, and through the root of the codec.
#include "codec/engine/parallel_compressor.h"
#include "engine/parallel_compressor.h"
