// A backend includes OS headers, but no room above the platform.
#include <X11/Xlib.h>

#include "notify/registry.h"
#include "platform/posix/native_path.h"

// The streams, stdio and clocks are the platform's own.
#include <chrono>
#include <cstdio>
#include <fstream>

const auto kNow = std::chrono::system_clock::now();
