// The tool may use both the exports and the engine.
#include "rooms.h"

void fixture::ToolWork() {
  InterfaceWork();
  EngineWork();
}
