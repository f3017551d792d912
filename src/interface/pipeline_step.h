// One step of a package pipeline: its own failure, or any failure raised
// inside it, gives that step's result code.
#pragma once

#include <cstdint>

#include "vorpa.h"

namespace vorpa {

template <typename Step>
std::int32_t RunStep(std::int32_t failureCode, Step step) noexcept {
  try {
    return step() ? VORPA_OK : failureCode;
  } catch (...) {
    return failureCode;
  }
}

}  // namespace vorpa
