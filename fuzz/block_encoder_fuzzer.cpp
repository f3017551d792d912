// Holds our bzip2 block encoder to libbz2 on every input: each block, cut
// where libbz2 cuts it, must give libbz2's bits exactly, or be one that we
// leave to libbz2 (a periodic block). The first byte picks the level
// (block size) and whether the rest is taken literally or as pairs of a
// byte and a run length, which reaches long runs and periodic blocks.
#include <bzlib.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/bit_splicer.h"
#include "engine/block_splitter.h"
#include "engine/encoder/block_encoder.h"
#include "engine/parallel_compressor.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace vorpa::engine;

Bytes Libbz2BlockBits(const std::uint8_t* input, std::size_t size, int level,
                      std::uint64_t& nBits) {
  bz_stream stream{};
  if (BZ2_bzCompressInit(&stream, level, 0, 30) != BZ_OK) std::abort();
  OneBlockStream block;
  block.bytes.resize(size + size / 50 + 1024);
  stream.next_in = const_cast<char*>(reinterpret_cast<const char*>(input));
  stream.avail_in = static_cast<unsigned>(size);
  stream.next_out = reinterpret_cast<char*>(block.bytes.data());
  stream.avail_out = static_cast<unsigned>(block.bytes.size());
  if (BZ2_bzCompress(&stream, BZ_FINISH) != BZ_STREAM_END) std::abort();
  block.bytes.resize(block.bytes.size() - stream.avail_out);
  BZ2_bzCompressEnd(&stream);
  if (!LocateBlock(block)) std::abort();
  CBitWriter writer;
  writer.AppendBits(block.bytes.data(), 32, block.endBit - 32);
  writer.PadToByte();
  nBits = block.endBit - 32;
  return writer.Bytes();
}

bool IsPeriodic(const Bytes& block) {
  const std::size_t n = block.size();
  for (std::size_t p = 1; p < n; ++p) {
    if (n % p != 0) continue;
    bool bRepeats = true;
    for (std::size_t i = p; i < n && bRepeats; ++i) bRepeats = block[i] == block[i - p];
    if (bRepeats) return true;
  }
  return false;
}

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
  const Bytes reference = Libbz2BlockBits(input, size, level, nBits);
  if (ours.nBits != nBits || ours.bytes != reference) std::abort();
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
