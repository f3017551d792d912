// The tool's tree supplement reader: no input crashes it, and whatever it
// accepts is written back to the very same bytes (each node has one
// spelling), so nothing it takes in is read differently from what it means.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tool/tree_supplement.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string written(vorpa::tool::kSupplementHeader);
  vorpa::tool::CSupplementReader reader(
      [&](vorpa::tool::NodeRecord&& record) { written += vorpa::tool::FormatNodeRecord(record); });
  // In two pieces, so that a line cut between them is read whole.
  const std::size_t half = size / 2;
  if (reader.Feed(input.substr(0, half)) && reader.Feed(input.substr(half)) && reader.Finish()) {
    written += vorpa::tool::kSupplementTrailer;
    if (written != input) std::abort();
  }
  return 0;
}
