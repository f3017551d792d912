// The codec lies below the engine, though the engine lies in its folder.
#include "engine/parallel_compressor.h"
