#include "engine/block_decoder.h"

#include <bzlib.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/decoder/block_entropy.h"
#include "engine/decoder/inverse_bwt.h"
#include "engine/decoder/run_length.h"

namespace vorpa::engine {
namespace {

// Fewer bits than a block magic, a CRC and an end magic hold no block.
constexpr std::uint64_t kMinBlockBits = 80 + 1;

std::uint32_t BlockCrc(const BlockBits& block) {
  return static_cast<std::uint32_t>(
      ReadBits(block.data, block.size, static_cast<std::uint64_t>(block.skip) + 48, 32));
}

// The block as a one-block stream of its own, in `state.synthetic`.
std::vector<std::uint8_t>& MakeSynthetic(const BlockBits& block, std::uint32_t crc,
                                         WorkerState& state) {
  CBitWriter& synthetic = state.synthetic;
  synthetic.DropWholeBytes();
  synthetic.PutBits(0x425A6830u + static_cast<unsigned>(block.level), 32);
  synthetic.AppendBits(block.data, static_cast<std::uint64_t>(block.skip), block.bitCount);
  synthetic.PutBits(kEndMagic, 48);
  synthetic.PutBits(crc, 32);
  synthetic.PadToByte();
  return synthetic.Bytes();
}

// Where libbz2 writes its next piece of output.
struct Piece {
  std::uint8_t* address;
  std::size_t bytes;
};

// libbz2's decoder, ended on every path (the sink may raise).
class CDecompressStream {
 public:
  explicit CDecompressStream(CArrayCache& cache) {
    cache.Attach(m_stream);
    if (BZ2_bzDecompressInit(&m_stream, 0, 0) != BZ_OK)
      throw CEngineError("no decoder", BZ_MEM_ERROR);
  }
  ~CDecompressStream() { BZ2_bzDecompressEnd(&m_stream); }
  CDecompressStream(const CDecompressStream&) = delete;
  CDecompressStream& operator=(const CDecompressStream&) = delete;

  bz_stream* operator->() { return &m_stream; }
  bz_stream* Get() { return &m_stream; }

 private:
  bz_stream m_stream{};
};

// Runs `input`, a one-block stream, through libbz2. `output` says where each
// piece goes (NextPiece()) and takes what was written there (Took(address,
// bytes)). True when the stream checks out.
template <class Output>
bool Decompress(std::vector<std::uint8_t>& input, CArrayCache& cache, Output& output) {
  CDecompressStream stream(cache);
  stream->next_in = reinterpret_cast<char*>(input.data());
  stream->avail_in = static_cast<unsigned int>(input.size());
  for (;;) {
    const auto [out, room] = output.NextPiece();
    stream->next_out = reinterpret_cast<char*>(out);
    stream->avail_out = static_cast<unsigned int>(room);
    const int result = BZ2_bzDecompress(stream.Get());
    output.Took(out, room - stream->avail_out);
    if (result == BZ_STREAM_END) return stream->avail_in == 0;
    if (result != BZ_OK) return false;
    if (stream->avail_in == 0 && stream->avail_out > 0) return false;  // wants more than the block
  }
}

// Keeps the output up to a limit; beyond it, or once the pool has no piece
// left, lets it go and only verifies.
class CKeptOutput final : public decoder::IBlockOutput {
 public:
  CKeptOutput(RangeOutput& output, std::size_t limit, WorkerState& state)
      : m_output(output), m_nLimit(limit), m_state(state) {}
  // For libbz2.
  Piece NextPiece() {
    if (!m_bBig) {
      std::size_t room = 0;
      std::uint8_t* at = m_output.Size() < m_nLimit ? m_output.Room(room) : nullptr;
      if (at != nullptr) return {at, std::min({room, kOutputChunk, m_nLimit - m_output.Size()})};
      GoBig();
    }
    return {m_state.scratch.get(), kOutputChunk};
  }
  void Took(const std::uint8_t*, std::size_t bytes) {
    if (!m_bBig) m_output.Grow(bytes);
  }
  // For our own decoder.
  void Push(const std::uint8_t* data, std::size_t size) override {
    if (m_bBig) return;
    if (size > m_nLimit - m_output.Size() || !m_output.Append(data, size)) GoBig();
  }
  bool IsBig() const { return m_bBig; }

 private:
  void GoBig() {
    m_bBig = true;
    m_output.Clear();
  }

  RangeOutput& m_output;
  std::size_t m_nLimit;
  WorkerState& m_state;
  bool m_bBig = false;
};

class CSinkOutput final : public decoder::IBlockOutput {
 public:
  CSinkOutput(platform::IByteSink& sink, WorkerState& state) : m_sink(sink), m_state(state) {}
  Piece NextPiece() { return {m_state.scratch.get(), kOutputChunk}; }
  void Took(const std::uint8_t* address, std::size_t bytes) {
    if (bytes > 0) m_sink.Write(address, bytes);
  }
  void Push(const std::uint8_t* data, std::size_t size) override { m_sink.Write(data, size); }

 private:
  platform::IByteSink& m_sink;
  WorkerState& m_state;
};

enum class Verdict { kFails, kDecoded, kAskLibbz2 };

// Our decoder up to the output: the block's bits must end exactly where
// the range does. A block that ends early fails in libbz2 too, unless what
// follows it begins with a block magic: then libbz2 would go on to decode
// a second block, and it decides.
Verdict DecodeUpToOutput(const BlockBits& block, WorkerState& state) {
  if (!state.workspace) state.workspace = std::make_unique<decoder::BlockWorkspace>(state.path);
  decoder::BlockWorkspace& workspace = *state.workspace;
  const std::uint64_t limit = static_cast<std::uint64_t>(block.skip) + block.bitCount;
  if (!decoder::DecodeEntropy(block.data, block.size, block.skip, limit, block.level, workspace))
    return Verdict::kFails;
  const std::uint64_t end = workspace.symbols.endBit;
  if (end != limit) {
    const bool bMagicBehind = end < limit && limit - end >= 48 &&
                              ReadBits(block.data, block.size, end, 48) == kBlockMagic;
    return bMagicBehind ? Verdict::kAskLibbz2 : Verdict::kFails;
  }
  decoder::InvertTransform(workspace);
  return Verdict::kDecoded;
}

}  // namespace

Decoded VerifyBlock(const BlockBits& block, std::size_t limit, RangeOutput& output,
                    WorkerState& state) {
  output.Clear();
  Decoded decoded;
  if (block.bitCount < kMinBlockBits) return decoded;
  decoded.crc = BlockCrc(block);
  const Verdict verdict = DecodeUpToOutput(block, state);
  if (verdict == Verdict::kFails) return decoded;
  CKeptOutput kept(output, limit, state);
  if (verdict == Verdict::kDecoded) {
    decoded.bOk = decoder::WriteRuns(*state.workspace, kept);
  } else {
    decoded.bOk = Decompress(MakeSynthetic(block, decoded.crc, state), state.cache, kept);
  }
  decoded.bBig = kept.IsBig();
  if (!decoded.bOk) output.Clear();
  return decoded;
}

bool DecodeBlockInto(const BlockBits& block, platform::IByteSink& sink, WorkerState& state) {
  if (block.bitCount < kMinBlockBits) return false;
  const Verdict verdict = DecodeUpToOutput(block, state);
  if (verdict == Verdict::kFails) return false;
  CSinkOutput written(sink, state);
  if (verdict == Verdict::kDecoded) return decoder::WriteRuns(*state.workspace, written);
  return Decompress(MakeSynthetic(block, BlockCrc(block), state), state.cache, written);
}

}  // namespace vorpa::engine
