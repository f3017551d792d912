// bzlib.h and the platform: both allowed here.
#include <bzlib.h>

#include "notify/registry.h"
#include "platform/file.h"
