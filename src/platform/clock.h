// The clocks, read here and nowhere else: the time of day for stamps, and a
// steady clock for intervals.
#pragma once

#include <chrono>
#include <cstdint>

namespace vorpa::platform {

// Seconds since 1970-01-01 UTC, now.
std::int64_t SecondsSince1970Now();

// A clock that never goes back, whatever is done to the time of day.
using SteadyTime = std::chrono::steady_clock::time_point;
SteadyTime SteadyNow();

}  // namespace vorpa::platform
