// Down to the codec: allowed.
#include "rooms.h"

void fixture::EngineWork() { CodecWork(); }
