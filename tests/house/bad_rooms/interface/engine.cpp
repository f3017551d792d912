// The exports hold no thread: the engine is not theirs, by either name.
#include "codec/bzip2_codec.h"
#include "codec/engine/worker_pool.h"
#include "engine/worker_pool.h"
