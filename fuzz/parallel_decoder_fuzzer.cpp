// Feeds arbitrary bytes to the tool's parallel bzip2 decoder and holds it to
// libbz2's own sequential decoder, stream after stream as the codec reads
// concatenated files: where one succeeds the other must too, with the same
// bytes; only kUnusual (beyond the engine's limits) may differ. The first
// byte picks the thread count, a small range output limit and how many
// false magic candidates the next bytes inject.
#include <bzlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t control = data[0];
  ++data;
  --size;
  CParallelDecompressor::Options options;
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
