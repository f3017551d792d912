// A stream of its own past the platform's files, and a clock read here; the
// durations of <chrono>, CLI11 and the rooms below (the engine among them)
// are the cli's to use.
#include <CLI/CLI.hpp>
#include <chrono>
#include <fstream>

#include "engine/parallel_compressor.h"
#include "platform/clock.h"
#include "vorpa.h"

// Not a steady_clock in a comment, only in code:
const auto kStarted = std::chrono::steady_clock::now();
constexpr auto kInterval = std::chrono::milliseconds(50);
