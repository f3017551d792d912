// The engine, a room inside the folder of the codec: bzlib.h, the codec and
// its own headers are allowed, the tool above it is not.
#include <bzlib.h>

#include "codec/bzip2_codec.h"
#include "engine/worker_pool.h"
#include "tool/engine_file.h"
