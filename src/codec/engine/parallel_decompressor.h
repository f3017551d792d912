// The tool's parallel bzip2 decompressor: a source of bzip2 data in, the
// decompressed bytes out to a sink, in order, on the caller's thread.
//
// Within a stream every bit offset is searched for the block magic and the
// end-of-stream magic; the range from one candidate to the next is decoded on
// a worker by our own block decoder, with the verdict libbz2 gives a
// synthetic one-block stream ("BZh" + the level, the range re-aligned to
// byte 4, the end magic, the block's own CRC): it succeeds only where that
// one would end with BZ_STREAM_END and all input consumed. A range that fails ends at
// a false magic inside a block and is merged with the next, only ever from a
// verified block end. The combined CRC is checked at each stream's end;
// streams follow each other (concatenated files, pbzip2's and lbzip2's).
//
// Memory: at most kRangesPerWorker ranges per worker in flight (running or
// decoded and waiting for their turn), their output held in a pool of fixed
// pieces bounded in bytes; one range's output is held up to a limit (a block
// whose output is larger, or finds the pool spent, is verified first and
// then decoded once more straight into the sink); the input window is
// bounded. None of it grows with the input's size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/byte_stream.h"
#include "engine/decoder/block_workspace.h"

namespace vorpa::engine {

class CParallelDecompressor {
 public:
  enum class Result {
    kOk,
    kDataError,   // a block or a CRC does not check out
    kMagicError,  // bytes that begin no stream (trailing junk included)
    kTruncated,   // the input ends inside a stream
    kUnusual,     // beyond this engine's limits: decode with the sequential decoder instead
  };

  static constexpr unsigned kRangesPerWorker = 2;

  struct Options {
    unsigned threads = 0;  // 0: DefaultThreadCount()
    ProgressCallback progress;
    // Largest output held for one range before it is written.
    std::size_t rangeOutputLimit = std::size_t{4} << 20;
    // Most output held at once, over all ranges; 0: four MiB per worker.
    std::size_t outputBudget = 0;
    // Test hook: bit offsets (absolute, in the input) taken as block magic
    // candidates besides the ones the search finds.
    std::vector<std::uint64_t> extraCandidates;
    // Test hook: the CPU path of the block decoder.
    decoder::DecoderPath decoderPath = decoder::DecoderPath::kBest;
    // Test hook: called on a worker as it begins to decode a range.
    std::function<void()> rangeBegun;
  };

  explicit CParallelDecompressor(Options options);

  // Decodes the whole source. What was written before a failure is the
  // output of verified blocks only; the sink's and source's exceptions pass.
  // Once it has failed, no further range begins on a worker.
  Result Run(platform::IByteSource& source, platform::IByteSink& sink);

  // The streams the last Run decoded whole. kMagicError after one or more
  // of them: good streams, then bytes that begin no stream (the bzip2 tool's
  // trailing garbage); after none, no bzip2 data at all.
  unsigned StreamsDecoded() const { return m_nStreams; }

  // The libbz2 result code that stands for `result` (BZ_OK for kOk).
  static int BzCode(Result result);

 private:
  Options m_options;
  unsigned m_nStreams = 0;
};

}  // namespace vorpa::engine
