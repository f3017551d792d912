// Feeds arbitrary bytes to the tool's parallel bzip2 decoder and holds it to
// libbz2's own sequential decoder, stream after stream as the codec reads
// concatenated files: where one succeeds the other must too, with the same
// bytes; only kUnusual (beyond the engine's limits) may differ. The first
// byte picks the thread count, a small range output limit, how many false
// magic candidates the next bytes inject, and the block decoder's CPU path.
// With its top bit set the rest is one block instead (a byte for its bit
// phase, one for its level, then its bits), held straight to libbz2 on the
// one-block stream that stands for it, good or damaged alike.
#include <bzlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/bit_splicer.h"
#include "engine/block_decoder.h"
#include "engine/parallel_decompressor.h"

namespace {

using vorpa::engine::CParallelDecompressor;

// Length and FNV-1a of what was written: the output can be far larger than
// the input, and is never kept.
struct Digest {
  std::uint64_t size = 0;
  std::uint64_t hash = 1469598103934665603ULL;
  void Add(const void* data, std::size_t count) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    for (std::size_t i = 0; i < count; ++i) hash = (hash ^ bytes[i]) * 1099511628211ULL;
    size += count;
  }
  bool operator==(const Digest&) const = default;
};

class CDigestSink : public vorpa::platform::IByteSink {
 public:
  void Write(const void* data, std::size_t size) override { digest.Add(data, size); }
  Digest digest;
};

class CBytesSource : public vorpa::platform::IByteSource {
 public:
  CBytesSource(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
  std::size_t Read(void* buffer, std::size_t size) override {
    // Small pieces, so that the window's edges are met too.
    std::size_t take = m_size - m_at < size ? m_size - m_at : size;
    if (take > 4099) take = 4099;
    for (std::size_t i = 0; i < take; ++i) static_cast<std::uint8_t*>(buffer)[i] = m_data[m_at + i];
    m_at += take;
    return take;
  }

 private:
  const std::uint8_t* m_data;
  std::size_t m_size;
  std::size_t m_at = 0;
};

// libbz2 alone, streams one after another until the input is used up.
bool Sequential(const std::uint8_t* data, std::size_t size, Digest& digest) {
  static std::vector<char> output(1 << 20);
  std::size_t at = 0;
  while (at < size) {
    bz_stream stream{};
    if (BZ2_bzDecompressInit(&stream, 0, 0) != BZ_OK) std::abort();
    stream.next_in = const_cast<char*>(reinterpret_cast<const char*>(data + at));
    stream.avail_in = static_cast<unsigned>(size - at);
    int result;
    do {
      stream.next_out = output.data();
      stream.avail_out = static_cast<unsigned>(output.size());
      result = BZ2_bzDecompress(&stream);
      digest.Add(output.data(), output.size() - stream.avail_out);
    } while (result == BZ_OK && (stream.avail_in > 0 || stream.avail_out == 0));
    at = size - stream.avail_in;
    BZ2_bzDecompressEnd(&stream);
    if (result != BZ_STREAM_END) return false;
  }
  return true;
}

// libbz2 on "BZh", the level, the block's bits, the end magic and the
// block's CRC as the combined one: all of it consumed with BZ_STREAM_END.
bool OneBlockStream(const vorpa::engine::BlockBits& block, Digest& digest) {
  vorpa::engine::CBitWriter writer;
  writer.PutBits(0x425A6830u + static_cast<unsigned>(block.level), 32);
  writer.AppendBits(block.data, static_cast<std::uint64_t>(block.skip), block.bitCount);
  writer.PutBits(vorpa::engine::kEndMagic, 48);
  writer.PutBits(vorpa::engine::ReadBits(block.data, block.size,
                                         static_cast<std::uint64_t>(block.skip) + 48, 32),
                 32);
  writer.PadToByte();
  std::vector<std::uint8_t>& stream = writer.Bytes();
  Digest whole;
  if (!Sequential(stream.data(), stream.size(), whole)) return false;
  digest = whole;
  return true;
}

void CheckOneBlock(const std::uint8_t* data, std::size_t size,
                   vorpa::engine::decoder::DecoderPath path) {
  if (size < 2) return;
  vorpa::engine::BlockBits block;
  block.skip = data[0] % 8;
  block.level = 1 + data[1] % 9;
  block.data = data + 2;
  block.size = size - 2;
  if (block.size * 8 < static_cast<std::size_t>(block.skip) + 81) return;
  // The range may end anywhere in its last byte.
  block.bitCount = block.size * 8 - static_cast<std::uint64_t>(block.skip) - (data[0] >> 3) % 8;
  vorpa::engine::WorkerState state(path);
  vorpa::engine::RangeOutput output;
  const vorpa::engine::Decoded decoded = VerifyBlock(block, std::size_t{64} << 20, output, state);
  Digest reference;
  const bool bReference = OneBlockStream(block, reference);
  if (decoded.bOk != bReference) {
    std::fprintf(stderr, "block decoder says %d, libbz2 says %d\n", decoded.bOk, bReference);
    std::abort();
  }
  Digest ours;
  const std::vector<std::uint8_t> bytes = output.Copy();
  ours.Add(bytes.data(), bytes.size());
  if (decoded.bOk && !(ours == reference)) {
    std::fprintf(stderr, "block decoder wrote other bytes than libbz2\n");
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t control = data[0];
  ++data;
  --size;
  const auto path = (control & 64u) ? vorpa::engine::decoder::DecoderPath::kPortable
                                    : vorpa::engine::decoder::DecoderPath::kBest;
  if (control & 128u) {
    CheckOneBlock(data, size, path);
    return 0;
  }
  CParallelDecompressor::Options options;
  options.decoderPath = path;
  options.threads = 1u + (control & 3u);
  if (control & 4u) options.rangeOutputLimit = 4096;
  const std::size_t injected = (control >> 3) & 7u;
  for (std::size_t i = 0; i < injected && size >= 2; ++i) {
    options.extraCandidates.push_back(((std::uint64_t{data[0]} << 8) | data[1]) % (size * 8));
    data += 2;
    size -= 2;
  }
  CBytesSource source(data, size);
  CDigestSink sink;
  const auto result = CParallelDecompressor(options).Run(source, sink);
  if (result == CParallelDecompressor::Result::kUnusual) return 0;

  Digest reference;
  const bool bReference = Sequential(data, size, reference);
  const bool bOk = result == CParallelDecompressor::Result::kOk;
  if (bOk != bReference) {
    std::fprintf(stderr, "parallel decoder says %d, libbz2 says %s\n", static_cast<int>(result),
                 bReference ? "ok" : "failure");
    std::abort();
  }
  if (bOk && !(sink.digest == reference)) {
    std::fprintf(stderr, "parallel decoder wrote other bytes than libbz2\n");
    std::abort();
  }
  return 0;
}
