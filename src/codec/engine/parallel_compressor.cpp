#include "engine/parallel_compressor.h"

#include <bzlib.h>

#include <condition_variable>
#include <cstring>
#include <mutex>

#include "engine/bz2_arrays.h"
#include "engine/encoder/block_encoder.h"
#include "engine/worker_pool.h"

namespace vorpa::engine {

namespace {

constexpr std::size_t kChunkBytes = std::size_t{1} << 20;
constexpr std::size_t kQueuedBytesPerThread = std::size_t{4} << 20;
constexpr std::size_t kBlocksPerThread = 4;
constexpr std::size_t kStreamedBlockBytes = std::size_t{8} << 20;
constexpr std::size_t kEmitBytes = std::size_t{1} << 20;
constexpr int kWorkFactor = 30;

// Makes room for more output behind what the stream has written.
void GrowOutput(bz_stream& stream, std::vector<std::uint8_t>& output, std::size_t& used) {
  used = output.size() - stream.avail_out;
  output.resize(output.size() < kChunkBytes ? kChunkBytes : output.size() * 2);
  stream.next_out = reinterpret_cast<char*>(output.data() + used);
  stream.avail_out = static_cast<unsigned int>(output.size() - used);
}

}  // namespace

// A block's bits, [beginBit, endBit) of `bytes`, and its CRC.
struct BlockBits {
  std::vector<std::uint8_t> bytes;
  std::uint64_t beginBit = 0;
  std::uint64_t endBit = 0;
  std::uint32_t crc = 0;
};

struct CompressBlockJob {
  std::deque<std::vector<std::uint8_t>> chunks;
  bool bInputDone = false;
  bool bDone = false;
  int nResult = BZ_OK;
  BlockBits bits;
};

// What a worker keeps from block to block.
struct CompressWorkspace {
  encoder::CRle1Block block;
  encoder::CBlockEncoder encoder;
  encoder::EncodedBlock encoded;
  CArrayCache cache;
};

struct CParallelCompressor::Shared {
  std::mutex mutex;
  std::condition_variable changed;
  std::size_t nQueuedBytes = 0;
  bool bCancelled = false;
};

bool LocateBlock(OneBlockStream& stream) {
  const std::vector<std::uint8_t>& bytes = stream.bytes;
  const std::size_t size = bytes.size();
  // Header (32 bits), block magic (48), CRC (32): the smallest block.
  if (size < 14 + 10) return false;
  stream.crc = static_cast<std::uint32_t>(ReadBits(bytes.data(), size, 80, 32));
  int found = 0;
  for (int pad = 0; pad < 8; ++pad) {
    const std::uint64_t end = std::uint64_t{size} * 8 - static_cast<std::uint64_t>(pad);
    if (pad > 0 && ReadBits(bytes.data(), size, end, pad) != 0) continue;
    if (ReadBits(bytes.data(), size, end - 32, 32) != stream.crc) continue;
    if (ReadBits(bytes.data(), size, end - 80, 48) != kEndMagic) continue;
    stream.endBit = end - 80;
    ++found;
  }
  return found == 1 && stream.endBit > 32 + 80;
}

namespace {

// libbz2 for a block our encoder leaves to it: the block's input, rebuilt
// from its RLE1 symbols, as a one-block stream whose block bits are cut out.
int CompressWithLibbz2(const encoder::CRle1Block& block, int level, CArrayCache& cache,
                       BlockBits& out) {
  bz_stream stream{};
  cache.Attach(stream);
  int result = BZ2_bzCompressInit(&stream, level, 0, kWorkFactor);
  OneBlockStream one;
  std::vector<std::uint8_t>& output = one.bytes;
  std::size_t used = 0;
  try {
    if (result == BZ_OK) {
      output.resize(kChunkBytes);
      stream.next_out = reinterpret_cast<char*>(output.data());
      stream.avail_out = static_cast<unsigned int>(output.size());
      block.Expand(kChunkBytes, [&](const std::uint8_t* data, std::size_t size) {
        stream.next_in = const_cast<char*>(reinterpret_cast<const char*>(data));
        stream.avail_in = static_cast<unsigned int>(size);
        while (result == BZ_OK && stream.avail_in > 0) {
          if (stream.avail_out == 0) GrowOutput(stream, output, used);
          const int run = BZ2_bzCompress(&stream, BZ_RUN);
          if (run != BZ_RUN_OK) result = run;
        }
      });
    }
    while (result == BZ_OK) {
      if (stream.avail_out == 0) GrowOutput(stream, output, used);
      const int finish = BZ2_bzCompress(&stream, BZ_FINISH);
      if (finish == BZ_STREAM_END) break;
      if (finish != BZ_FINISH_OK) result = finish;
    }
    if (result == BZ_OK) {
      output.resize(output.size() - stream.avail_out);
      if (!LocateBlock(one)) result = BZ_SEQUENCE_ERROR;
    }
  } catch (...) {
    result = BZ_MEM_ERROR;
  }
  BZ2_bzCompressEnd(&stream);
  if (result == BZ_OK) {
    out.bytes = std::move(one.bytes);
    out.beginBit = 32;
    out.endBit = one.endBit;
    out.crc = one.crc;
  }
  return result;
}

// A worker's part: one block, its input taken as it comes.
void CompressOnWorker(CompressBlockJob& job, int level, std::mutex& mutex,
                      std::condition_variable& changed, std::size_t& queuedBytes,
                      const bool& cancelled, CompressWorkspace& workspace) {
  int result = BZ_OK;
  encoder::CRle1Block& block = workspace.block;
  try {
    block.Clear();
    for (;;) {
      std::vector<std::uint8_t> chunk;
      {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return cancelled || job.bInputDone || !job.chunks.empty(); });
        if (cancelled) {
          result = BZ_SEQUENCE_ERROR;
          break;
        }
        if (job.chunks.empty()) break;  // the input is complete
        chunk = std::move(job.chunks.front());
        job.chunks.pop_front();
      }
      block.Add(chunk.data(), chunk.size());
      {
        std::lock_guard lock(mutex);
        queuedBytes -= chunk.size();
      }
      changed.notify_all();
    }
    if (result == BZ_OK) {
      block.Close();
      encoder::EncodedBlock& encoded = workspace.encoded;
      if (workspace.encoder.Encode(block, encoded)) {
        job.bits.bytes.assign(encoded.bytes.begin(), encoded.bytes.end());
        job.bits.beginBit = 0;
        job.bits.endBit = encoded.nBits;
        job.bits.crc = encoded.crc;
      } else {
        result = CompressWithLibbz2(block, level, workspace.cache, job.bits);
      }
    }
  } catch (...) {
    result = BZ_MEM_ERROR;
  }
  {
    std::lock_guard lock(mutex);
    // Input left behind by a failure is no longer queued.
    for (const auto& chunk : job.chunks) queuedBytes -= chunk.size();
    job.chunks.clear();
    job.nResult = result;
    job.bDone = true;
  }
  changed.notify_all();
}

}  // namespace

CParallelCompressor::CParallelCompressor(Options options, platform::IByteSink& sink)
    : m_options(std::move(options)),
      m_sink(sink),
      m_shared(std::make_shared<Shared>()),
      m_splitter(m_options.level) {
  if (m_options.level < 1 || m_options.level > 9) {
    throw CEngineError("no such block size", BZ_PARAM_ERROR);
  }
  if (m_options.threads == 0) m_options.threads = DefaultThreadCount();
  m_pool = std::make_unique<CWorkerPool>(m_options.threads);
  m_options.threads = m_pool->Size();
  for (unsigned i = 0; i < m_options.threads; ++i)
    m_workspaces.push_back(std::make_unique<CompressWorkspace>());
  m_writer.PutBits(0x425A6830u + static_cast<unsigned>(m_options.level), 32);  // "BZhN"
  m_chunk.reserve(kChunkBytes);
}

CParallelCompressor::~CParallelCompressor() {
  Abandon();
  m_pool.reset();
}

void CParallelCompressor::Write(const void* data, std::size_t size) {
  if (m_bFinished) throw CEngineError("write after finish", BZ_SEQUENCE_ERROR);
  if (m_bSpent) throw CEngineError("write after a failure", BZ_SEQUENCE_ERROR);
  try {
    Take(static_cast<const std::uint8_t*>(data), size);
  } catch (...) {
    Abandon();
    throw;
  }
}

void CParallelCompressor::Finish() {
  if (m_bFinished) return;
  if (m_bSpent) throw CEngineError("finish after a failure", BZ_SEQUENCE_ERROR);
  try {
    WriteEnd();
  } catch (...) {
    Abandon();
    throw;
  }
}

// The blocks queued behind a failure would only be thrown away.
void CParallelCompressor::Abandon() {
  m_bSpent = true;
  {
    std::lock_guard lock(m_shared->mutex);
    m_shared->bCancelled = true;  // wakes a worker waiting for a block's input
  }
  m_shared->changed.notify_all();
  m_pool->Cancel();
}

void CParallelCompressor::Take(const std::uint8_t* bytes, std::size_t size) {
  std::size_t left = size;
  while (left > 0) {
    if (!m_current) StartBlock();
    const std::size_t cut = m_splitter.Scan(bytes, left);
    if (cut == CBlockSplitter::kNoCut) {
      Feed(bytes, left);
      break;
    }
    Feed(bytes, cut);
    EndBlock();
    StartBlock();
    Feed(bytes + cut, 1);  // scanned already: it begins the new block
    bytes += cut + 1;
    left -= cut + 1;
  }
  m_nConsumed += size;
  WriteDoneBlocks(false);
  if (m_options.progress) m_options.progress(m_nConsumed);
}

void CParallelCompressor::WriteEnd() {
  if (m_current) EndBlock();
  while (!m_jobs.empty()) WriteDoneBlocks(true);
  m_writer.PutBits(kEndMagic, 48);
  m_writer.PutBits(m_nCombinedCrc, 32);
  m_writer.PadToByte();
  EmitBits(true);
  m_bFinished = true;
  if (m_options.progress) m_options.progress(m_nConsumed);
}

void CParallelCompressor::StartBlock() {
  // Blocks are written in order, and one slow block would leave the others'
  // workers idle behind it: four per worker may wait (their input is bounded
  // in bytes apart from this, their output is the compressed block).
  while (m_jobs.size() >= kBlocksPerThread * m_options.threads) WriteDoneBlocks(true);
  m_current = std::make_shared<CompressBlockJob>();
  m_jobs.push_back(m_current);
  m_bCurrentSubmitted = false;
  m_nCurrentBytes = 0;
}

// A worker takes the current block once its input is complete, so that it
// never idles waiting for the scanner; a block of long runs, whose input is
// large, goes earlier and is fed while it grows.
void CParallelCompressor::SubmitCurrent() {
  if (m_bCurrentSubmitted) return;
  m_bCurrentSubmitted = true;
  std::shared_ptr<CompressBlockJob> job = m_current;
  std::shared_ptr<Shared> shared = m_shared;
  m_pool->Submit([job, shared, this](unsigned worker) {
    if (m_options.blockBegun) m_options.blockBegun();
    CompressOnWorker(*job, m_options.level, shared->mutex, shared->changed, shared->nQueuedBytes,
                     shared->bCancelled, *m_workspaces[worker]);
  });
}

void CParallelCompressor::Feed(const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const std::size_t room = kChunkBytes - m_chunk.size();
    const std::size_t take = size < room ? size : room;
    m_chunk.insert(m_chunk.end(), data, data + take);
    data += take;
    size -= take;
    if (m_chunk.size() >= kChunkBytes) FlushChunk();
  }
}

void CParallelCompressor::WaitForRoom() {
  const std::size_t limit = kQueuedBytesPerThread * m_options.threads;
  const auto room = [&] {
    return m_shared->nQueuedBytes == 0 || m_shared->nQueuedBytes + m_chunk.size() <= limit;
  };
  {
    std::lock_guard lock(m_shared->mutex);
    if (room()) return;
  }
  // What is queued must be on its way to a worker before waiting for it.
  SubmitCurrent();
  for (;;) {
    bool bHeadDone = false;
    {
      std::unique_lock lock(m_shared->mutex);
      m_shared->changed.wait(lock, [&] {
        if (room()) return true;
        bHeadDone = !m_jobs.empty() && m_jobs.front()->bDone && m_jobs.front() != m_current;
        return bHeadDone;
      });
      if (!bHeadDone) return;
    }
    WriteDoneBlocks(false);
  }
}

void CParallelCompressor::FlushChunk() {
  if (m_chunk.empty()) return;
  WaitForRoom();
  {
    std::lock_guard lock(m_shared->mutex);
    if (m_current->bDone) {
      // The worker gave up (a library failure): the error surfaces when its
      // block is due.
      m_chunk.clear();
      return;
    }
    m_shared->nQueuedBytes += m_chunk.size();
    m_nCurrentBytes += m_chunk.size();
    m_current->chunks.push_back(std::move(m_chunk));
  }
  if (m_nCurrentBytes >= kStreamedBlockBytes) SubmitCurrent();
  m_shared->changed.notify_all();
  m_chunk = std::vector<std::uint8_t>();
  m_chunk.reserve(kChunkBytes);
}

void CParallelCompressor::EndBlock() {
  FlushChunk();
  SubmitCurrent();
  {
    std::lock_guard lock(m_shared->mutex);
    m_current->bInputDone = true;
  }
  m_shared->changed.notify_all();
  m_current.reset();
}

bool CParallelCompressor::WriteDoneBlocks(bool bWait) {
  bool bWrote = false;
  while (!m_jobs.empty() && m_jobs.front() != m_current) {
    const std::shared_ptr<CompressBlockJob> head = m_jobs.front();
    {
      std::unique_lock lock(m_shared->mutex);
      if (!head->bDone) {
        if (!bWait) break;
        m_shared->changed.wait(lock, [&] { return head->bDone; });
      }
    }
    if (head->nResult != BZ_OK) throw CEngineError("block compression failed", head->nResult);
    const BlockBits& block = head->bits;
    m_writer.AppendBits(block.bytes.data(), block.beginBit, block.endBit - block.beginBit);
    m_nCombinedCrc = CombineCrc(m_nCombinedCrc, block.crc);
    m_jobs.pop_front();
    bWrote = true;
    bWait = false;  // one written is enough for whoever waited
    EmitBits(false);
  }
  return bWrote;
}

void CParallelCompressor::EmitBits(bool bAll) {
  if (m_writer.WholeBytes() == 0 || (!bAll && m_writer.WholeBytes() < kEmitBytes)) return;
  m_sink.Write(m_writer.Bytes().data(), m_writer.WholeBytes());
  m_writer.DropWholeBytes();
}

}  // namespace vorpa::engine
