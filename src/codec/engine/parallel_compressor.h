// The tool's parallel bzip2 compressor: bytes in, the bytes of `bzip2 -N`
// out (N the level, 1 to 9), whatever the number of threads. The scanner (on the caller's thread)
// cuts the input into libbz2's blocks (CBlockSplitter); a worker encodes each
// block with our own encoder (encoder/block_encoder.h), or, for a periodic
// block, with libbz2 as a one-block stream (BZ2_bzCompressInit(.., N, 0, 30))
// whose block bits are cut out. The blocks are spliced, in order and at the
// current bit phase, into one stream that ends with the end-of-stream magic
// and the combined CRC. The sink is called on the caller's thread, inside
// Write and Finish.
//
// Memory: the input queued for the workers is bounded in bytes (a block of
// zeros holds about 46 MB of input), and at most four blocks per worker are
// in flight, most of them as their compressed bits waiting to be written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "engine/bit_splicer.h"
#include "engine/block_splitter.h"
#include "engine/byte_stream.h"

namespace vorpa::engine {

class CWorkerPool;
struct CompressWorkspace;
struct CompressBlockJob;

class CParallelCompressor {
 public:
  struct Options {
    unsigned threads = 0;  // 0: DefaultThreadCount()
    ProgressCallback progress;
    // Test hook: called on a worker as it begins to compress a block. (The
    // initializer spares `{threads, progress}` a missing-field warning.)
    std::function<void()> blockBegun = nullptr;
    int level = 9;  // bzip2's -1 to -9: the block size in 100,000s
  };

  CParallelCompressor(Options options, platform::IByteSink& sink);
  ~CParallelCompressor();
  CParallelCompressor(const CParallelCompressor&) = delete;
  CParallelCompressor& operator=(const CParallelCompressor&) = delete;

  // The sink's exceptions pass; a library failure raises CEngineError. After
  // an exception the compressor is spent: no further block begins on a
  // worker, and Write and Finish raise CEngineError at once.
  void Write(const void* data, std::size_t size);
  // Writes the rest and the stream's end. Nothing may be written afterwards.
  void Finish();

 private:
  struct Shared;
  void Take(const std::uint8_t* bytes, std::size_t size);
  void WriteEnd();
  void Abandon();
  void StartBlock();
  void SubmitCurrent();
  void Feed(const std::uint8_t* data, std::size_t size);
  void FlushChunk();
  void EndBlock();
  void WaitForRoom();
  bool WriteDoneBlocks(bool bWait);
  void EmitBits(bool bAll);

  Options m_options;
  platform::IByteSink& m_sink;
  std::shared_ptr<Shared> m_shared;
  std::vector<std::unique_ptr<CompressWorkspace>> m_workspaces;
  CBlockSplitter m_splitter;
  std::shared_ptr<CompressBlockJob> m_current;
  bool m_bCurrentSubmitted = false;
  std::size_t m_nCurrentBytes = 0;  // the current block's input handed over so far
  std::vector<std::uint8_t> m_chunk;
  std::deque<std::shared_ptr<CompressBlockJob>> m_jobs;  // in stream order
  CBitWriter m_writer;
  std::uint32_t m_nCombinedCrc = 0;
  std::uint64_t m_nConsumed = 0;
  bool m_bFinished = false;
  bool m_bSpent = false;
  std::unique_ptr<CWorkerPool> m_pool;  // last: joined first
};

// One block as a complete one-block stream (exposed for the tests): the
// stream's bytes, where the block's bits end, and the block's CRC.
struct OneBlockStream {
  std::vector<std::uint8_t> bytes;
  std::uint64_t endBit = 0;  // the block's bits are [32, endBit)
  std::uint32_t crc = 0;
};

// Finds the block in a one-block stream libbz2 wrote: the pad for which the
// end magic, the CRC and zero pad bits close it. False when none or several fit.
bool LocateBlock(OneBlockStream& stream);

}  // namespace vorpa::engine
