// The exports may use the codec, but not the engine and its threads.
#include "rooms.h"

void fixture::InterfaceWork() {
  CodecWork();
  EngineWork();
}
