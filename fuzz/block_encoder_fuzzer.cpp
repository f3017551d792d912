// Holds our bzip2 block encoder to libbz2 on every input: each block, cut
// where libbz2 cuts it, must give libbz2's bits exactly, or be one that we
// leave to libbz2 (a periodic block). The first byte picks the level
// (block size) and whether the rest is taken literally or as pairs of a
// byte and a run length, which reaches long runs and periodic blocks.

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/bit_splicer.h"
#include "engine/block_splitter.h"
#include "engine/encoder/block_encoder.h"
#include "engine/parallel_compressor.h"
#include "support/libbz2_block.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace vorpa::engine;

using vorpa::test::IsPeriodic;

void CheckBlock(const std::uint8_t* input, std::size_t size, int level,
                encoder::CBlockEncoder& encoder) {
  encoder::CRle1Block block;
  block.Add(input, size);
  block.Close();
  encoder::EncodedBlock ours;
  if (!encoder.Encode(block, ours)) {
    if (!IsPeriodic(block.Symbols())) std::abort();  // refused a block it must encode
    return;
  }
  std::uint64_t nBits = 0;
  const auto reference = vorpa::test::Libbz2BlockBits(input, size, level, nBits);
  if (!reference || ours.nBits != nBits || ours.bytes != *reference) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int level = 1 + data[0] % 9;
  const bool bRuns = (data[0] / 9) % 2 == 1;
  Bytes input;
  if (bRuns) {
    for (std::size_t i = 1; i + 1 < size; i += 2)
      input.insert(input.end(), 1u + data[i + 1], data[i]);
  } else {
    input.assign(data + 1, data + size);
  }
  if (input.empty()) return 0;
  encoder::CBlockEncoder encoder;
  CBlockSplitter splitter(level);
  std::size_t at = 0;
  for (int blocks = 0; blocks < 3 && at < input.size(); ++blocks) {
    const std::size_t cut = splitter.Scan(input.data() + at, input.size() - at);
    const std::size_t end = cut == CBlockSplitter::kNoCut ? input.size() : at + cut;
    CheckBlock(input.data() + at, end - at, level, encoder);
    if (cut == CBlockSplitter::kNoCut) break;
    splitter = CBlockSplitter(level);
    at = end;
  }
  return 0;
}
