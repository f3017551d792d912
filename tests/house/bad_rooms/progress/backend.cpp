// A backend header from outside the platform.
#include <vector>

#include "platform/posix/x11_display.h"
#include "platform/window.h"
