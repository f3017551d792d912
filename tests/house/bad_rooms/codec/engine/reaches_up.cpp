// The engine, inside the codec's folder but a room of its own: bzlib.h and
// the codec below it are allowed, the exports above it are not.
#include <bzlib.h>
#include <ctime>

#include "codec/bzip2_stream.h"
#include "interface/operations.h"
