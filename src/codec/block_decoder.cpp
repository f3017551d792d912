/*
 * Checks and decodes a single bzip2 block by building a complete stream around its bits in the
 * worker's reusable writer and running libbz2 over it. Output is kept in the caller's buffer, or
 * passes through the worker's scratch buffer to the sink if there is one. Bad data is reported in
 * the result; exceptions come from a decoder that cannot start or from a failing sink.
 */
#include "codec/block_decoder.h"

#include <bzlib.h>

#include <algorithm>
#include <vector>

namespace vorpa::engine {

Decoded DecodeRange(const std::uint8_t* data, std::size_t size, int skip, std::uint64_t bitCount,
                    int level, RangeOutput* collect, std::size_t limit, platform::IByteSink* sink,
                    WorkerState& state) {
  Decoded decoded;
  // A block opens with 48 bits of magic and 32 of CRC, so a range needs at least one bit more to
  // hold anything.
  if (bitCount < 80 + 1) return decoded;
  decoded.crc =
      static_cast<std::uint32_t>(ReadBits(data, size, static_cast<std::uint64_t>(skip) + 48, 32));
  CBitWriter& synthetic = state.synthetic;
  synthetic.DropWholeBytes();
  // Level 9 gives 0x425A6839, the bytes "BZh9".
  synthetic.PutBits(0x425A6830u + static_cast<unsigned>(level), 32);
  synthetic.AppendBits(data, static_cast<std::uint64_t>(skip), bitCount);
  synthetic.PutBits(kEndMagic, 48);
  // The combined CRC of a stream with one block equals that block's CRC, so the same value serves
  // again.
  synthetic.PutBits(decoded.crc, 32);
  synthetic.PadToByte();
  std::vector<std::uint8_t>& input = synthetic.Bytes();

  bz_stream stream{};
  state.cache.Attach(stream);
  if (BZ2_bzDecompressInit(&stream, 0, 0) != BZ_OK) throw CEngineError("no decoder", BZ_MEM_ERROR);
  stream.next_in = reinterpret_cast<char*>(input.data());
  stream.avail_in = static_cast<unsigned int>(input.size());
  bool bCollecting = collect != nullptr;
  if (bCollecting && !collect->bytes) {
    collect->bytes = std::make_unique_for_overwrite<std::uint8_t[]>(limit);
  }
  try {
    for (;;) {
      // The limit is reached and the stream has not ended: the kept bytes are dropped, but
      // decoding goes on into scratch so that the block is still verified.
      if (bCollecting && collect->size == limit) {
        bCollecting = false;
        decoded.bBig = true;
        collect->bytes.reset();
        collect->size = 0;
      }
      std::uint8_t* out = bCollecting ? collect->bytes.get() + collect->size : state.scratch.get();
      // With a limit of 2.5 MiB the rooms are 1, 1 and 0.5 MiB, so the kept output cannot pass the
      // buffer's end.
      const std::size_t room =
          bCollecting ? std::min(kOutputChunk, limit - collect->size) : kOutputChunk;
      stream.next_out = reinterpret_cast<char*>(out);
      stream.avail_out = static_cast<unsigned int>(room);
      const int result = BZ2_bzDecompress(&stream);
      const std::size_t produced = room - stream.avail_out;
      if (bCollecting) {
        collect->size += produced;
      } else if (sink && produced > 0) {
        sink->Write(out, produced);
      }
      if (result == BZ_STREAM_END) {
        decoded.bOk = stream.avail_in == 0;
        break;
      }
      if (result != BZ_OK) break;
      // Without this a truncated range would loop forever, making no progress.
      if (stream.avail_in == 0 && stream.avail_out > 0) break;  // wants more than the range
    }
  } catch (...) {
    // Frees the library's state when the sink raises.
    BZ2_bzDecompressEnd(&stream);
    throw;
  }
  BZ2_bzDecompressEnd(&stream);
  if (!decoded.bOk && collect) {
    collect->bytes.reset();
    collect->size = 0;
  }
  return decoded;
}

}  // namespace vorpa::engine
