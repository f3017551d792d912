// The seed of a generated test: a new one each run, printed, or the one
// VORPA_SEED gives, so that a failing run can be repeated.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace vorpa::test {

inline unsigned TestSeed() {
  unsigned seed = std::random_device{}();
  if (const char* given = std::getenv("VORPA_SEED"))
    seed = static_cast<unsigned>(std::stoul(given));
  std::printf("seed %u (VORPA_SEED=%u repeats it)\n", seed, seed);
  return seed;
}

}  // namespace vorpa::test
