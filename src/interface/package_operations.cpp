// CompressTarBZip and UncompressTarBZip. Their arguments are checked here;
// the package pipelines that follow the check are not built yet, so every
// call that passes it reports the failure of its first step.
#include "interface/arguments.h"
#include "interface/operations.h"
#include "vorpa.h"

namespace vorpa {

std::int32_t RunCompressTarBZip(const char16_t* folder, const char16_t*, std::uint32_t) noexcept {
  try {
    if (TrimmedArgument(folder).empty()) return VORPA_EMPTY_PATH;
    return VORPA_STEP_2;  // packing is not built yet
  } catch (...) {
    return VORPA_STEP_2;
  }
}

std::int32_t RunUncompressTarBZip(const char16_t* archive, const char16_t*) noexcept {
  try {
    if (TrimmedArgument(archive).empty()) return VORPA_EMPTY_PATH;
    return VORPA_STEP_2;  // restoring is not built yet
  } catch (...) {
    return VORPA_STEP_2;
  }
}

}  // namespace vorpa
