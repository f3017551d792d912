// The bottom room calls up, into the registry.
#include "rooms.h"

void fixture::PlatformWork() { NotifyWork(); }
