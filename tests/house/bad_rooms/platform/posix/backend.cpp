// A backend includes OS headers, but no room above the platform.
#include <X11/Xlib.h>

#include "notify/registry.h"
#include "platform/posix/native_path.h"
