// The tool's parallel engine: the bytes of libbz2 fed as `bzip2 -9` feeds it
// (compared in this process) at every thread count, block boundaries cut as
// libbz2 cuts them, and a decoder that reads what bzip2, lbzip2 and pbzip2
// write and fails on every damage rather than write other bytes.
#include <bzlib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/bit_splicer.h"
#include "engine/block_splitter.h"
#include "engine/parallel_compressor.h"
#include "engine/parallel_decompressor.h"
#include "support/gcc_restrict.h"
#include "support/test_seed.h"

namespace vorpa::engine {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Result = CParallelDecompressor::Result;
// The run-length stage libbz2 applies before sorting counts in symbols, and a block is full when
// that count reaches the limit. At level 9 libbz2's limit is 900,000 - 19 = 899,981; the inputs
// below are sized relative to M so that cuts fall on known bytes.
constexpr std::size_t M = CBlockSplitter::kBlockSymbols;

// Collects everything written. Each Write copies its bytes to the end, so the order of calls is
// the order of the output and the caller may reuse its buffer afterwards.
class CVectorSink : public platform::IByteSink {
 public:
  void Write(const void* data, std::size_t size) override {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    m_bytes.insert(m_bytes.end(), bytes, bytes + size);
  }
  Bytes m_bytes;
};

// Hands the bytes out in pieces of varying size, as a pipe would.
class CSpanSource : public platform::IByteSource {
 public:
  // Keeps a reference to the bytes, not a copy: they must outlive the source. The seed fixes the
  // piece sizes, so a failure with one split repeats.
  CSpanSource(const Bytes& bytes, unsigned seed) : m_bytes(bytes), m_random(seed) {}
  std::size_t Read(void* buffer, std::size_t size) override {
    std::size_t take = std::min(size, m_bytes.size() - m_nAt);
    // The lower limit of 1 matters: a return of 0 stands for the end of the input, so it may come
    // only when nothing is left (or nothing was asked for).
    if (take > 1) take = std::uniform_int_distribution<std::size_t>(1, take)(m_random);
    std::copy_n(m_bytes.data() + m_nAt, take, static_cast<std::uint8_t*>(buffer));
    m_nAt += take;
    return take;
  }

 private:
  const Bytes& m_bytes;
  std::size_t m_nAt = 0;
  std::mt19937 m_random;
};

// libbz2 on one thread, fed as the bzip2 tool feeds it: BZ_RUN in 5,000-byte
// pieces, then BZ_FINISH with no input.
Bytes ReferenceCompress(const Bytes& input, int level = 9) {
  // Zeroed so that libbz2 finds null allocators, for which it uses malloc and free.
  bz_stream stream{};
  // Verbosity 0 and work factor 30, the default of the bzip2 tool. The work factor decides when
  // libbz2 falls back to its slower sort, not which bytes come out.
  EXPECT_EQ(BZ2_bzCompressInit(&stream, level, 0, 30), BZ_OK);
  // Room for the whole stream at once, since neither loop below refills the output. The slack of 2
  // % plus 1,024 bytes is above libbz2's documented worst case of 1 % plus 600 bytes, which noise
  // comes near.
  Bytes output(input.size() + input.size() / 50 + 1024);
  stream.next_out = reinterpret_cast<char*>(output.data());
  stream.avail_out = static_cast<unsigned>(output.size());
  std::size_t at = 0;
  // Giving all input under BZ_RUN decides where the last cut falls. With M + 1 distinct bytes, the
  // last byte pushes the M-th symbol into the block, which is full and is closed; the byte itself
  // waits for a second block. Handed over together with BZ_FINISH, that byte would be flushed into
  // the first block instead, giving one block of M + 1 symbols.
  while (at < input.size()) {
    const std::size_t take = std::min<std::size_t>(5000, input.size() - at);
    stream.next_in = const_cast<char*>(reinterpret_cast<const char*>(input.data() + at));
    stream.avail_in = static_cast<unsigned>(take);
    while (stream.avail_in > 0) EXPECT_EQ(BZ2_bzCompress(&stream, BZ_RUN), BZ_RUN_OK);
    at += take;
  }
  int result;
  // BZ_FINISH_OK means that output is still pending, so the call repeats until BZ_STREAM_END.
  while ((result = BZ2_bzCompress(&stream, BZ_FINISH)) == BZ_FINISH_OK) {
  }
  EXPECT_EQ(result, BZ_STREAM_END);
  // What is left in avail_out was not written; the rest of the buffer is the stream.
  output.resize(output.size() - stream.avail_out);
  BZ2_bzCompressEnd(&stream);
  return output;
}

// Feeds the input in pieces of `piece` bytes, which must not be 0 or the loop would stand still.
// Callers vary it because the output has to depend on the bytes alone, not on how they are split
// among Writes.
Bytes ParallelCompress(const Bytes& input, unsigned threads, std::size_t piece = 65536) {
  CVectorSink sink;
  CParallelCompressor compressor({threads, {}}, sink);
  for (std::size_t at = 0; at < input.size(); at += piece) {
    compressor.Write(input.data() + at, std::min(piece, input.size() - at));
  }
  // Needed for an empty input too: the loop then makes no Write and the stream's header and
  // trailer still have to come out. The sink is read only after this.
  compressor.Finish();
  return sink.m_bytes;
}

// The output is kept beside a failing result as well, so that callers can check what was written
// before the failure.
struct Decoding {
  Result result;
  Bytes output;
};

// `extra` holds bit offsets the decoder is to treat as possible block starts besides those it
// finds. `outputLimit` is the decoded size, 4 MiB by default, above which a range is not simply
// buffered.
Decoding ParallelDecompress(const Bytes& input, unsigned threads,
                            std::vector<std::uint64_t> extra = {},
                            std::size_t outputLimit = std::size_t{4} << 20) {
  CParallelDecompressor::Options options;
  options.threads = threads;
  options.extraCandidates = std::move(extra);
  options.rangeOutputLimit = outputLimit;
  CParallelDecompressor decompressor(options);
  // The seed follows the thread count, so each count sees its own repeatable split of the input:
  // 29 for 4 threads, 57 for 8.
  CSpanSource source(input, threads * 7 + 1);
  CVectorSink sink;
  const Result result = decompressor.Run(source, sink);
  return {result, std::move(sink.m_bytes)};
}

// Bytes no two neighbours of which are equal: one RLE1 symbol each.
void AppendDistinct(Bytes& bytes, std::size_t count) {
  // Consecutive values differ by 7 modulo 251, so they cannot be equal. Only the first, 3, can
  // meet an equal byte already in the buffer; it then becomes 4, and the next is 10 in either
  // case.
  for (std::size_t i = 0; i < count; ++i) {
    std::uint8_t b = static_cast<std::uint8_t>((i * 7 + 3) % 251);
    if (!bytes.empty() && bytes.back() == b) b = static_cast<std::uint8_t>(b + 1);
    bytes.push_back(b);
  }
}

// A run that followed an equal byte would merge with it and be longer than `count`. Flipping the
// top bit avoids this, so 0x55 after 0x55 is written as 0xD5; callers must not rely on the value
// they passed.
void AppendRun(Bytes& bytes, std::size_t count, std::uint8_t value) {
  if (!bytes.empty() && bytes.back() == value) value = static_cast<std::uint8_t>(value ^ 0x80);
  bytes.insert(bytes.end(), count, value);
}

// mt19937 is fixed by the C++ standard, so one seed gives the same bytes on every platform. Such
// data hardly compresses, and since runs of four or more are rare, its byte count is close to its
// symbol count.
Bytes Noise(std::size_t count, unsigned seed) {
  std::mt19937 random(seed);
  Bytes bytes(count);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
  return bytes;
}

// The block-magic bit offsets of a stream, found the slow way.
std::vector<std::uint64_t> BlockStarts(const Bytes& stream) {
  std::vector<std::uint64_t> starts;
  // Starts behind the 32 bits of \"BZh9\" and tries every bit, because blocks follow one another
  // without padding to a byte. The condition keeps all 48 bits inside the stream, and gives no
  // starts for one that is too short.
  for (std::uint64_t bit = 32; bit + 48 <= stream.size() * 8; ++bit) {
    if (ReadBits(stream.data(), stream.size(), bit, 48) == kBlockMagic) starts.push_back(bit);
  }
  return starts;
}

// --- compression: identity with libbz2's one-thread bytes -----------------------

struct IdentityCase {
  const char* label;
  // A function rather than the bytes, so that inputs of up to tens of megabytes are built only
  // when their case runs, not when the table is registered.
  Bytes (*make)();
};

// CTest names each case after what PrintTo says, not the raw bytes.
void PrintTo(const IdentityCase& c, std::ostream* out) { *out << c.label; }

Bytes Empty() { return {}; }
Bytes OneByte() { return {0x41}; }
// When the input ends, M - 1 symbols are in the block and the last byte is still pending as a run
// of one. Finishing flushes it into the same block, so this is one block of M symbols.
Bytes BlockExactlyFull() {
  Bytes b;
  AppendDistinct(b, M);
  return b;
}
// Byte M + 1 ends the run before it, which brings the block to M symbols and closes it. The last
// byte then makes a second block of one symbol.
Bytes LastByteTriggersTheFill() {
  Bytes b;
  AppendDistinct(b, M + 1);
  return b;
}
// The pending byte counts towards the second block, so that one fills after M further bytes, at
// byte 2M + 1. The result is two blocks of M symbols and a third of one.
Bytes LastByteTriggersTheSecondFill() {
  Bytes b;
  AppendDistinct(b, 2 * M + 1);
  return b;
}
// Up to 255 equal bytes become 5 symbols, so 62,914,560 zeros spread over two blocks.
Bytes LongZeroRuns() {
  Bytes b(60u << 20, 0);  // about 46 MB per block
  // Shifts the phase of the runs: 12,345 zeros are 48 runs of 255 and one of 105, and the count
  // starts again behind the 1, so later runs do not begin at multiples of 255.
  b[12345] = 1;
  return b;
}
// Blocks of very unequal input size: the 49,283,072 zeros give 966,335 symbols, so the first block
// takes about 46 MB of input while a later block of distinct bytes takes 0.9 MB. The remaining
// zeros and the text need three more blocks.
Bytes ZerosThenText() {
  Bytes b(47u << 20, 0);
  AppendDistinct(b, 2 * M);
  return b;
}
// Three full blocks and about 1,000 symbols for a fourth.
Bytes NoiseThreeBlocks() { return Noise(3 * M + 1000, 7); }

class IdentityTest : public ::testing::TestWithParam<IdentityCase> {};

TEST_P(IdentityTest, EveryThreadCountWritesLibbz2sBytes) {
  const Bytes input = GetParam().make();
  const Bytes reference = ReferenceCompress(input);
  for (unsigned threads : {1u, 2u, 3u, 8u}) {
    EXPECT_TRUE(ParallelCompress(input, threads) == reference) << threads << " threads";
  }
  // Decodes libbz2's own bytes, not the compressor's, so the decoder is checked independently of
  // the comparison above.
  const Decoding decoded = ParallelDecompress(reference, 4);
  EXPECT_EQ(decoded.result, Result::kOk);
  EXPECT_TRUE(decoded.output == input);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, IdentityTest, ::testing::Values(
    IdentityCase{"empty", Empty},
    IdentityCase{"one_byte", OneByte},
    IdentityCase{"block_exactly_full", BlockExactlyFull},
    IdentityCase{"last_byte_triggers_the_fill", LastByteTriggersTheFill},
    IdentityCase{"last_byte_triggers_the_second_fill", LastByteTriggersTheSecondFill},
    IdentityCase{"long_zero_runs", LongZeroRuns},
    IdentityCase{"zeros_then_text", ZerosThenText},
    IdentityCase{"noise_three_blocks", NoiseThreeBlocks}),
    [](const auto& param_info) { return std::string(param_info.param.label); });
// clang-format on

TEST(ParallelCompressTest, EmptyInputIsTheFourteenByteStream) {
  // The header \"BZh9\", the six bytes of the end-of-stream magic and a combined CRC of 0, as no
  // block has contributed to it: 4 + 6 + 4 = 14.
  const Bytes expected = {0x42, 0x5A, 0x68, 0x39, 0x17, 0x72, 0x45, 0x38, 0x50, 0x90, 0, 0, 0, 0};
  EXPECT_EQ(ParallelCompress({}, 4), expected);
}

// A run of `length` equal bytes placed so that the block boundary falls
// `offset` symbols around it: with distinct filler before it, the boundary
// lies where the filler plus the run's symbols reach M.
struct RunCase {
  std::size_t length;
  int offset;
};

void PrintTo(const RunCase& c, std::ostream* out) {
  *out << "run of " << c.length << " at " << c.offset;
}

class RunAtBoundaryTest : public ::testing::TestWithParam<RunCase> {};

TEST_P(RunAtBoundaryTest, MatchesLibbz2) {
  const RunCase c = GetParam();
  Bytes input;
  // For length 256 and offset 0 the filler is M - 6. The run costs 5 symbols for 255 bytes and 1
  // for the last, so it ends exactly at M; offset -1 ends it one symbol earlier. The sum is done
  // in signed long because the offset may be negative.
  const auto filler = static_cast<std::size_t>(static_cast<long>(M) + c.offset -
                                               static_cast<long>(c.length % 255 + 5));
  AppendDistinct(input, filler);
  AppendRun(input, c.length, 0x55);
  // Enough symbols behind the run for a second block in every case, even at offset -260 where the
  // run ends hundreds of symbols before M.
  AppendDistinct(input, 3000);
  const Bytes reference = ReferenceCompress(input);
  for (unsigned threads : {2u, 3u}) {
    // Pieces this small can split a run between two Writes, so the run count has to carry over
    // from one call to the next.
    EXPECT_TRUE(ParallelCompress(input, threads, 4093) == reference) << threads << " threads";
  }
  // The same run ending the input, and starting the next block.
  Bytes ending(input.begin(), input.begin() + static_cast<long>(filler + c.length));
  // Here no different byte closes the run; its last symbols are added only by Finish, which is a
  // separate path from the one above.
  EXPECT_TRUE(ParallelCompress(ending, 3, 999) == ReferenceCompress(ending));
  const Decoding decoded = ParallelDecompress(reference, 3);
  EXPECT_EQ(decoded.result, Result::kOk);
  EXPECT_TRUE(decoded.output == input);
}

// Six lengths by eleven offsets, 66 cases. 4 is the shortest run that gets a count byte, 255 the
// longest that one count covers, 256 leaves one byte over, and 766 is three full runs and one
// byte.
std::vector<RunCase> RunCases() {
  std::vector<RunCase> cases;
  for (std::size_t length : {4u, 5u, 255u, 256u, 300u, 766u}) {
    for (int offset : {-260, -6, -5, -2, -1, 0, 1, 2, 5, 6, 260}) cases.push_back({length, offset});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Runs, RunAtBoundaryTest, ::testing::ValuesIn(RunCases()),
                         [](const auto& param_info) {
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, so the sign is spelled out; offset 0 is named \"plus0\".
                           const int offset = param_info.param.offset;
                           return "run" + std::to_string(param_info.param.length) + "_at_" +
                                  (offset < 0 ? "minus" : "plus") +
                                  std::to_string(offset < 0 ? -offset : offset);
                         });

// Files of this machine, where there are any (Windows runs without them).
TEST(ParallelCompressTest, RealFilesMatchLibbz2) {
  const char* candidates[] = {"/usr/lib/x86_64-linux-gnu/libstdc++.so.6", "/usr/bin/cmake",
                              "/usr/share/common-licenses/GPL-3", "/usr/include/stdlib.h"};
  int tried = 0;
  for (const char* path : candidates) {
    std::ifstream file(path, std::ios::binary);
    if (!file) continue;
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const Bytes input((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const Bytes reference = ReferenceCompress(input);
    // A piece of 1 MiB has more bytes than a block has symbols, so with data of few runs one Write
    // can contain a cut.
    EXPECT_TRUE(ParallelCompress(input, 8, 1 << 20) == reference) << path;
    const Decoding decoded = ParallelDecompress(reference, 8);
    EXPECT_EQ(decoded.result, Result::kOk) << path;
    EXPECT_TRUE(decoded.output == input) << path;
    ++tried;
  }
  // Reports a skip, so that a machine without these files does not show a pass for a comparison
  // that was not made.
  if (tried == 0) GTEST_SKIP() << "no real files here";
}

// Generated run structures around the boundaries; the seed is printed, and
// VORPA_SEED repeats a run.
TEST(ParallelCompressTest, RandomRunStructuresMatchLibbz2) {
  const unsigned seed = test::TestSeed();
  std::mt19937 random(seed);
  // The draw below uses `% 14`, the number of entries here; both must change together.
  const std::size_t lengths[] = {1, 2, 3, 4, 5, 6, 254, 255, 256, 257, 300, 510, 511, 766};
  for (int round = 0; round < 6; ++round) {
    Bytes input;
    // One or two blocks' worth of bytes, shifted by -2,000 to +1,999. The subtraction comes last,
    // so the unsigned sum does not fall below zero.
    const std::size_t target = M * (1 + random() % 2) + random() % 4000 - 2000;
    // Distinct filler up to near a boundary, then runs of mixed lengths.
    AppendDistinct(input, target > 8000 ? target - 6000 : 0);
    // Counts bytes, not symbols, and leaves the input at least target + 6,000 bytes long. The cut
    // further down keeps at most target + 5,999, so its resize only shortens and adds no zeros.
    while (input.size() < target + 6000) {
      const std::size_t length = random() % 3 == 0 ? 1 + random() % 800 : lengths[random() % 14];
      AppendRun(input, length, static_cast<std::uint8_t>(random()));
    }
    const Bytes reference = ReferenceCompress(input);
    for (unsigned threads : {1u, 2u, 3u, 8u}) {
      // At least 1, since a piece of 0 would not advance. It comes from the same generator as the
      // input, so adding or removing a draw changes all later rounds of a given seed.
      const std::size_t piece = 1 + random() % 100000;
      ASSERT_TRUE(ParallelCompress(input, threads, piece) == reference)
          << "seed " << seed << " round " << round << " threads " << threads;
    }
    // Ending the input at a random point near the boundary as well.
    input.resize(target + random() % 6000);
    ASSERT_TRUE(ParallelCompress(input, 3, 777) == ReferenceCompress(input))
        << "seed " << seed << " round " << round << " (cut)";
  }
}

// --- decompression --------------------------------------------------------------

Bytes MixedInput() {
  Bytes input = Noise(700000, 3);
  AppendDistinct(input, 2 * M);
  AppendRun(input, 3u << 20, 0);
  const Bytes more = Noise(300000, 4);
  input.insert(input.end(), more.begin(), more.end());
  return input;
}

TEST(ParallelDecompressTest, ConcatenatedStreamsOfSeveralLevels) {
  const Bytes a = MixedInput();
  const Bytes b = Noise(250000, 9);
  // Each stream is padded to a whole byte, so plain appending is valid. At level 1 the 250,000
  // bytes take three blocks, at level 5 one; the empty stream between them has no block and must
  // add no output, nor end the decoding.
  Bytes stream = ReferenceCompress(a);
  for (const Bytes& more :
       {ReferenceCompress(b, 1), ReferenceCompress({}), ReferenceCompress(b, 5)}) {
    stream.insert(stream.end(), more.begin(), more.end());
  }
  Bytes expected = a;
  expected.insert(expected.end(), b.begin(), b.end());
  expected.insert(expected.end(), b.begin(), b.end());
  for (unsigned threads : {1u, 2u, 8u}) {
    const Decoding decoded = ParallelDecompress(stream, threads);
    EXPECT_EQ(decoded.result, Result::kOk) << threads;
    EXPECT_TRUE(decoded.output == expected) << threads;
  }
}

TEST(ParallelDecompressTest, EmptyInputIsNothing) {
  const Decoding decoded = ParallelDecompress({}, 2);
  EXPECT_EQ(decoded.result, Result::kOk);
  EXPECT_TRUE(decoded.output.empty());
}

TEST(ParallelDecompressTest, TrailingBytesFail) {
  const Bytes stream = ReferenceCompress(Noise(5000, 1));
  // A tail that could still become a header is a truncation: \"BZ\" is the start of one and
  // \"BZh9\" a whole one with nothing behind it. A tail that cannot be one is a magic error: 'x',
  // zeros, or level digit 0, as levels run from 1 to 9.
  const std::vector<std::pair<Bytes, Result>> tails = {
      {{'x'}, Result::kMagicError},
      {{'B', 'Z'}, Result::kTruncated},
      {{'B', 'Z', 'h', '9'}, Result::kTruncated},
      {{0, 0, 0, 0, 0, 0}, Result::kMagicError},
      {{'B', 'Z', 'h', '0', 0}, Result::kMagicError}};
  for (const auto& [tail, expected] : tails) {
    Bytes damaged = stream;
    damaged.insert(damaged.end(), tail.begin(), tail.end());
    EXPECT_EQ(ParallelDecompress(damaged, 2).result, expected) << tail.size();
  }
}

// Fails, or gives exactly the input; what was written before a failure is a
// prefix of the input.
void ExpectFailsOrExact(const Bytes& damaged, const Bytes& input, const std::string& what,
                        bool bMustFail) {
  // Three workers, so blocks behind a damaged one may already be decoded when the damage shows.
  // Their output must not reach the sink, which the prefix check below covers.
  const Decoding decoded = ParallelDecompress(damaged, 3);
  if (decoded.result == Result::kOk) {
    EXPECT_FALSE(bMustFail) << what;
    EXPECT_TRUE(decoded.output == input) << what << ": success with other bytes";
  } else {
    EXPECT_LE(decoded.output.size(), input.size()) << what;
    EXPECT_TRUE(std::equal(decoded.output.begin(), decoded.output.end(), input.begin()))
        << what << ": wrote bytes that are not the input's";
  }
}

TEST(ParallelDecompressTest, TruncationFailsAtEveryBlockBoundaryAndInside) {
  const Bytes input = MixedInput();
  const Bytes stream = ReferenceCompress(input);
  const std::vector<std::uint64_t> starts = BlockStarts(stream);
  // With fewer blocks the cuts would not cover boundaries between blocks decoded by different
  // workers.
  ASSERT_GE(starts.size(), 4u);
  // From the front: inside \"BZh9\", right behind it at 4, inside the block magic at 5 and 9, and
  // at 10 and 14 on either side of the block CRC. From the back: inside the last 10 bytes, where
  // the end magic and the combined CRC lie, and just before them.
  std::vector<std::size_t> cuts = {0,
                                   1,
                                   3,
                                   4,
                                   5,
                                   9,
                                   10,
                                   13,
                                   14,
                                   stream.size() - 1,
                                   stream.size() - 4,
                                   stream.size() - 5,
                                   stream.size() - 10,
                                   stream.size() - 11};
  for (std::uint64_t start : starts) {
    for (long delta : {-2L, -1L, 0L, 1L, 2L, 6L, 7L, 100L, 5000L}) {
      // Blocks start at any bit, so start / 8 is the byte that holds the first bit of the magic.
      // Deltas of 6 and 7 cut about where its 48 bits end.
      cuts.push_back(static_cast<std::size_t>(static_cast<long>(start / 8) + delta));
    }
  }
  for (std::size_t cut : cuts) {
    // A cut of 0 leaves an empty input, which is a success with no output and would break the
    // demand for failure.
    if (cut == 0 || cut >= stream.size()) continue;
    const Bytes truncated(stream.begin(), stream.begin() + static_cast<long>(cut));
    ExpectFailsOrExact(truncated, input, "cut at " + std::to_string(cut), true);
  }
}

TEST(ParallelDecompressTest, BitFlipsInHeadersCrcsAndDataFail) {
  const Bytes input = MixedInput();
  const Bytes stream = ReferenceCompress(input);
  const std::vector<std::uint64_t> starts = BlockStarts(stream);
  // Bit 31 turns '9' into '8', still a valid header. That damage can show only later, as the first
  // block has more symbols than level 8 allows.
  std::vector<std::uint64_t> bits = {0, 7, 9, 17, 29, 31};  // "BZh9"
  for (std::uint64_t start : starts) {
    for (std::uint64_t at : {0, 1, 23, 47,            // the block magic
                             48, 60, 79,              // the block CRC
                             80,                      // randomised
                             81, 100, 104, 400,       // origin pointer, maps
                             5000, 40000, 400000}) {  // data
      bits.push_back(start + at);
    }
  }
  // The end magic begins 48 + 32 = 80 bits before the padding. The loop tries paddings from 0
  // upward until the magic is found there, which tells how many bits at the end carry nothing.
  const std::uint64_t total = stream.size() * 8;
  std::uint64_t pad = 0;
  while (ReadBits(stream.data(), stream.size(), total - pad - 80, 48) != kEndMagic) ++pad;
  // The trailer and its padding are at most 80 + 7 = 87 bits, so the 88th from the end already
  // lies in the last block.
  for (std::uint64_t back = 1; back <= 88; back += 3) bits.push_back(total - back);  // trailer
  for (std::uint64_t bit : bits) {
    if (bit >= total) continue;
    Bytes damaged = stream;
    // Bits count from the top of each byte, as bzip2 packs them: bit 9 is mask 0x40 of byte 1.
    damaged[bit / 8] = static_cast<std::uint8_t>(damaged[bit / 8] ^ (0x80u >> (bit % 8)));
    // The pad bits behind the combined CRC are not read.
    const bool bPad = bit >= total - pad;
    // A flip in the padding need not fail, but the output must then still equal the input.
    ExpectFailsOrExact(damaged, input, "flip of bit " + std::to_string(bit), !bPad);
  }
}

TEST(ParallelDecompressTest, InjectedFalseCandidatesStillDecodeExactly) {
  const Bytes input = MixedInput();
  const Bytes stream = ReferenceCompress(input);
  const std::vector<std::uint64_t> starts = BlockStarts(stream);
  std::mt19937_64 random(42);
  std::vector<std::uint64_t> extra;
  // Offsets from 32 to the end of the stream, from a fixed seed. The list is neither sorted nor
  // free of repeats, and the decoder has to cope with both.
  for (int i = 0; i < 50; ++i) extra.push_back(32 + random() % (stream.size() * 8 - 32));
  for (std::uint64_t start : starts) {
    // Candidates next to real starts: one bit off the magic on either side, at the block CRC, at
    // the randomised bit, and inside the block's tables or data.
    for (std::uint64_t neighbour : {start - 1, start + 1, start + 48, start + 80, start + 1000}) {
      extra.push_back(neighbour);
    }
  }
  for (unsigned threads : {1u, 3u, 8u}) {
    const Decoding decoded = ParallelDecompress(stream, threads, extra);
    EXPECT_EQ(decoded.result, Result::kOk) << threads;
    EXPECT_TRUE(decoded.output == input) << threads;
  }
}

TEST(ParallelDecompressTest, TooManyFalseCandidatesAreUnusualNotWrong) {
  const Bytes input = Noise(400000, 5);
  const Bytes stream = ReferenceCompress(input);
  std::vector<std::uint64_t> extra;
  // 200 offsets, one per byte from bit 200 to bit 1,792, all inside the stream's single block.
  for (std::uint64_t bit = 200; bit < 200 + 8 * 200; bit += 8) extra.push_back(bit);
  const Decoding decoded = ParallelDecompress(stream, 2, extra);
  // A result of its own, apart from those for damage, as the stream is intact. The empty output
  // shows that the decoder gives up before its first write.
  EXPECT_EQ(decoded.result, Result::kUnusual);
  EXPECT_TRUE(decoded.output.empty());
}

TEST(ParallelDecompressTest, OutputAboveTheRangeLimitIsVerifiedThenStreamed) {
  const Bytes input = MixedInput();
  const Bytes stream = ReferenceCompress(input);
  // 100,000 bytes is less than any of the four blocks decodes to, so each takes the path for large
  // output.
  const Decoding decoded = ParallelDecompress(stream, 4, {}, 100000);
  EXPECT_EQ(decoded.result, Result::kOk);
  EXPECT_TRUE(decoded.output == input);
}

// --- after a failure: the work queued behind it is dropped ---------------------

constexpr unsigned kFailureThreads = 4;

// Noise of many blocks, so that many ranges or blocks wait for a worker when
// the failure comes.
const Bytes& ManyBlocks() {
  // Built on first use and then shared, so several cases pay once for the 21.6 MB. The reference
  // stays valid for the whole run, as sources that keep a reference need.
  static const Bytes input = Noise(24 * M, 11);
  return input;
}

const Bytes& ManyBlocksCompressed() {
  static const Bytes stream = ParallelCompress(ManyBlocks(), 8);
  return stream;
}

// A pool too small for the ranges in flight: the ranges that find it spent
// are verified, then decoded again in their turn; the bytes stay libbz2's.
TEST(ParallelDecompressTest, OutputBeyondThePoolIsVerifiedThenStreamed) {
  const Bytes& stream = ManyBlocksCompressed();
  struct PoolCase {
    unsigned threads;
    std::size_t budget;
    std::size_t rangeLimit;
  };
  // A budget of 1 byte has no room for a range. 3 MiB is three ranges at the 1 MiB limit with 8
  // threads at work, and 6 MiB is one at the 4 MiB limit with 2 MiB over.
  for (const PoolCase c : {PoolCase{2, 1, std::size_t{1} << 20},
                           PoolCase{8, std::size_t{3} << 20, std::size_t{1} << 20},
                           PoolCase{8, std::size_t{6} << 20, std::size_t{4} << 20}}) {
    CParallelDecompressor::Options options;
    options.threads = c.threads;
    options.outputBudget = c.budget;
    options.rangeOutputLimit = c.rangeLimit;
    CSpanSource source(stream, c.threads);
    CVectorSink sink;
    EXPECT_EQ(CParallelDecompressor(options).Run(source, sink), Result::kOk) << c.budget;
    EXPECT_TRUE(sink.m_bytes == ManyBlocks()) << c.budget;
  }
}

// Holds the first write until released, as a reader busy writing an entry
// holds the decoder.
class CHeldSink : public platform::IByteSink {
 public:
  // Waiting gives up the mutex, so Release can take it while the writer is held. Once m_bReleased
  // is set it stays set, and later writes pass straight through.
  void Write(const void* data, std::size_t size) override {
    std::unique_lock lock(m_mutex);
    m_bHeld = true;
    // One condition variable serves two conditions, so both sides use notify_all, and each waits
    // with a predicate that filters out wake-ups meant for the other.
    m_changed.notify_all();
    m_changed.wait(lock, [this] { return m_bReleased; });
    m_whole.Write(data, size);
  }
  void WaitUntilHeld() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_bHeld; });
  }
  void Release() {
    const std::lock_guard lock(m_mutex);
    m_bReleased = true;
    m_changed.notify_all();
  }
  // Reads without the mutex; call it only when the decoding thread has been joined.
  const Bytes& Written() const { return m_whole.m_bytes; }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_bHeld = false;
  bool m_bReleased = false;
  CVectorSink m_whole;
};

// While the output's reader is held, the workers decode no further ahead
// than the ranges in flight allow (the head's among them), and then wait:
// what is held does not grow with the input.
TEST(ParallelDecompressTest, AHeldSinkStopsTheWorkersWithinTheRangesInFlight) {
  const Bytes& stream = ManyBlocksCompressed();
  // Atomic because the hook counts on the workers' threads while this thread reads.
  std::atomic<int> begun{0};
  CParallelDecompressor::Options options;
  options.threads = kFailureThreads;
  options.rangeOutputLimit = std::size_t{1} << 20;
  options.rangeBegun = [&begun] { ++begun; };
  CSpanSource source(stream, 5);
  CHeldSink sink;
  // Starts as a failure, so only a value really returned by Run can satisfy the check for kOk.
  Result result = Result::kDataError;
  // Run blocks inside the held Write, so it needs a thread of its own. The lambda refers to locals
  // of this test, which is why the join has to come before they are read or go away.
  std::thread decoder([&] { result = CParallelDecompressor(options).Run(source, sink); });
  sink.WaitUntilHeld();
  // Until the workers have gone quiet (or long enough that they would have
  // run far ahead).
  int seen = -1;
  // Quiet means four samples in a row without change, 200 ms; 100 rounds cap the wait at about 5
  // s. As `seen` starts at -1, the first sample cannot count as quiet.
  for (int quiet = 0, rounds = 0; quiet < 4 && rounds < 100; ++rounds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const int now = begun.load();
    quiet = now == seen ? quiet + 1 : 0;
    seen = now;
  }
  // Taken before Release, after which the workers may go on and the count says nothing about the
  // bound.
  const int whileHeld = begun.load();
  sink.Release();
  decoder.join();
  EXPECT_EQ(result, Result::kOk);
  EXPECT_TRUE(sink.Written() == ManyBlocks());
  const int bound = static_cast<int>(CParallelDecompressor::kRangesPerWorker * kFailureThreads) + 1;
  EXPECT_LE(whileHeld, bound);
  // Without this lower limit, workers that never ran ahead would also meet the bound above.
  EXPECT_GT(whileHeld, 1) << "no worker ran ahead at all";
}

// Counts the workers' beginnings and notes the count when the failure comes.
struct BegunCounter {
  std::atomic<int> begun{0};
  int atFailure = -1;

  void Begin() { ++begun; }
  [[noreturn]] void Fail() {
    // Noted before the throw, so whatever begins while the exception travels counts as begun
    // afterwards.
    atFailure = begun.load();
    throw std::runtime_error("injected failure");
  }
  int AfterFailure() const { return begun.load() - atFailure; }
};

class CFailingSink : public platform::IByteSink {
 public:
  explicit CFailingSink(BegunCounter& counter) : m_counter(counter) {}
  void Write(const void*, std::size_t) override { m_counter.Fail(); }

 private:
  BegunCounter& m_counter;
};

// Hands the bytes out in 64 KiB pieces and raises once `failAt` are out.
class CFailingSource : public platform::IByteSource {
 public:
  CFailingSource(const Bytes& bytes, std::size_t failAt, BegunCounter& counter)
      : m_bytes(bytes), m_nFailAt(failAt), m_counter(counter) {}
  std::size_t Read(void* buffer, std::size_t size) override {
    // Tested before copying, so the call that raises hands out nothing, and the bytes given before
    // it may exceed `failAt` by less than one piece. A `failAt` of 0 raises at the first Read.
    if (m_nAt >= m_nFailAt) m_counter.Fail();
    const std::size_t take = std::min({size, std::size_t{65536}, m_bytes.size() - m_nAt});
    std::copy_n(m_bytes.data() + m_nAt, take, static_cast<std::uint8_t*>(buffer));
    m_nAt += take;
    return take;
  }

 private:
  const Bytes& m_bytes;
  std::size_t m_nAt = 0;
  std::size_t m_nFailAt;
  BegunCounter& m_counter;
};

struct DecodeFailureCase {
  const char* label;
  bool bSinkFails;  // else the source, after `sourceBytes`
  std::size_t sourceBytes;
};

void PrintTo(const DecodeFailureCase& c, std::ostream* out) { *out << c.label; }

class ParallelDecompressFailureTest : public ::testing::TestWithParam<DecodeFailureCase> {};

// Once the sink or the source has raised, at most the workers that happened
// to be between two ranges begin one more; every range queued is dropped.
TEST_P(ParallelDecompressFailureTest, NoQueuedRangeIsDecodedAfterwards) {
  const DecodeFailureCase c = GetParam();
  const Bytes& stream = ManyBlocksCompressed();
  BegunCounter counter;
  CParallelDecompressor::Options options;
  options.threads = kFailureThreads;
  options.rangeOutputLimit = std::size_t{1} << 20;  // every range in flight counts 1 MiB
  options.rangeBegun = [&counter] { counter.Begin(); };
  CFailingSource failingSource(stream, c.sourceBytes, counter);
  CSpanSource wholeSource(stream, 3);
  // The cast gives both arms of the conditional the same base type, so the reference binds to the
  // chosen object itself. The other source is built but not used; the sinks below work alike.
  platform::IByteSource& source =
      c.bSinkFails ? static_cast<platform::IByteSource&>(wholeSource) : failingSource;
  CFailingSink failingSink(counter);
  CVectorSink wholeSink;
  platform::IByteSink& sink =
      c.bSinkFails ? static_cast<platform::IByteSink&>(failingSink) : wholeSink;
  EXPECT_THROW(CParallelDecompressor(options).Run(source, sink), std::runtime_error);
  // Still -1 if the exception came from somewhere other than the injected failure, and the
  // difference below would then mean nothing.
  ASSERT_GE(counter.atFailure, 0);
  // Four workers may each have been past the check for a failure already, hence up to four more
  // beginnings and no fewer tolerated.
  EXPECT_LE(counter.AfterFailure(), static_cast<int>(kFailureThreads))
      << counter.atFailure << " begun before the failure";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, ParallelDecompressFailureTest, ::testing::Values(
    DecodeFailureCase{"sink_raises_at_its_first_write", true, 0},
    DecodeFailureCase{"source_raises_after_twelve_mib", false, std::size_t{12} << 20}),
    [](const auto& param_info) { return std::string(param_info.param.label); });
// clang-format on

// The compressor's sink raises as the first bytes are due: Write raises, the
// compressor is spent (Finish raises at once rather than compressing the
// rest), and no block queued behind the failure is begun.
TEST(ParallelCompressTest, ASinkThatRaisesSpendsTheCompressor) {
  const Bytes& input = ManyBlocks();
  BegunCounter counter;
  CFailingSink sink(counter);
  CParallelCompressor::Options options;
  options.threads = kFailureThreads;
  options.blockBegun = [&counter] { counter.Begin(); };
  {
    CParallelCompressor compressor(options, sink);
    const std::size_t piece = std::size_t{1} << 20;
    // Outside the macro, so that it still tells, after the throw, which piece was being written.
    std::size_t at = 0;
    EXPECT_THROW(
        {
          for (; at < input.size(); at += piece)
            compressor.Write(input.data() + at, std::min(piece, input.size() - at));
        },
        std::runtime_error);
    ASSERT_LT(at, input.size()) << "the sink was never written";
    // A different type from the injected runtime_error: the compressor itself refuses, without
    // trying the sink again.
    EXPECT_THROW(compressor.Finish(), CEngineError);
    EXPECT_THROW(compressor.Write(input.data(), 1), CEngineError);
  }
  // Checked after the compressor's scope has closed, so blocks begun as late as its destruction
  // are counted too.
  ASSERT_GE(counter.atFailure, 0);
  EXPECT_LE(counter.AfterFailure(), static_cast<int>(kFailureThreads))
      << counter.atFailure << " begun before the failure";
}

// --- against the tools (POSIX: tests/windows/posix_bound_cases.txt) -------------

std::filesystem::path Scratch(const std::string& name) {
  const auto folder =
      std::filesystem::temp_directory_path() /
      ("vorpa-parallel-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
       ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::create_directories(folder);
  return folder / name;
}

void Save(const std::filesystem::path& path, const Bytes& bytes) {
  // The temporary stream is closed at the end of this statement, so the file is complete before a
  // shell command reads it.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened gives no bytes, which the callers' comparisons then report as a
// difference.
Bytes Load(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// 0 means that the command ran and succeeded; a tool that is not installed gives another value.
int Shell(const std::string& command) { return std::system(command.c_str()); }

TEST(ParallelToolTest, CompressesAsTheBzip2Tool) {
  const Bytes input = MixedInput();
  const auto plain = Scratch("input");
  Save(plain, input);
  ASSERT_EQ(Shell("bzip2 -9 -c '" + plain.string() + "' > '" + plain.string() + ".bz2'"), 0);
  EXPECT_TRUE(ParallelCompress(input, 8) == Load(plain.string() + ".bz2"));
  std::filesystem::remove_all(plain.parent_path());
}

TEST(ParallelToolTest, SplitterMatchesTheSizesBzip2VVPrints) {
  Bytes input;
  // The sizes follow by hand. The run starts 3 symbols before M and its first 255 bytes add 5 at
  // once, so block one has M + 2. The other 45 bytes give 5 symbols, and M - 5 distinct bytes fill
  // block two to M. Block three gets the last 15 distinct bytes, 16 symbols for the run of 766 and
  // 1 for the final byte: 32.
  AppendDistinct(input, M - 3);
  AppendRun(input, 300, 7);
  AppendDistinct(input, M + 10);
  AppendRun(input, 766, 9);
  AppendDistinct(input, 1);
  const auto plain = Scratch("input");
  Save(plain, input);
  const auto log = Scratch("log");
  ASSERT_EQ(Shell("bzip2 -9 -vv -c '" + plain.string() + "' 2>'" + log.string() + "' >/dev/null"),
            0);
  std::ifstream text(log);
  std::vector<std::uint32_t> printed;
  for (std::string line; std::getline(text, line);) {
    // bzip2 prints a line per block to stderr with its symbol count behind \"size = \", 7
    // characters long; stoul stops at the first character that is no digit.
    const auto at = line.find("size = ");
    if (at != std::string::npos)
      printed.push_back(static_cast<std::uint32_t>(std::stoul(line.substr(at + 7))));
  }
  // Ours: the symbols of each block by the splitter's rule.
  std::vector<std::uint32_t> ours;
  CBlockSplitter splitter;
  for (std::size_t at = 0;;) {
    const std::size_t cut = splitter.Scan(input.data() + at, input.size() - at);
    if (cut == CBlockSplitter::kNoCut) break;
    ours.push_back(splitter.LastCutSymbols());
    // The byte at the cut has already been scanned and counts as the first of the next block, so
    // scanning resumes behind it. Passing it again would count it twice.
    at += cut + 1;
  }
  // The last block ends with the input, not with a cut, so its size is asked for separately.
  ours.push_back(splitter.SymbolsAtEnd());
  EXPECT_EQ(printed, ours);
  EXPECT_TRUE(ParallelCompress(input, 3) == ReferenceCompress(input));
  std::filesystem::remove_all(plain.parent_path());
}

TEST(ParallelToolTest, ReadsWhatBzip2Lbzip2AndPbzip2Write) {
  const Bytes input = MixedInput();
  const auto plain = Scratch("input");
  Save(plain, input);
  VORPA_BEGIN_IGNORING_GCC_RESTRICT
  const std::string p = "'" + plain.string() + "'";
  VORPA_END_IGNORING_GCC_RESTRICT
  const std::vector<std::pair<std::string, std::string>> tools = {
      {"bzip2", "bzip2 -9 -c " + p},
      {"lbzip2", "lbzip2 -9 -n 4 -c " + p},
      {"pbzip2", "pbzip2 -9 -p4 -c " + p},
      {"pbzip2-b1", "pbzip2 -1 -b1 -p4 -c " + p}};
  // The tools lay out their files differently: bzip2 writes one stream, while pbzip2 compresses
  // pieces as streams of their own. With -b1 the pieces are 100,000 bytes, so the 5.9 MB input
  // becomes some 60 short streams.
  for (const auto& [name, command] : tools) {
    const auto packed = Scratch(name + ".bz2");
    ASSERT_EQ(Shell(command + " > '" + packed.string() + "'"), 0) << name << " (installed?)";
    const Bytes stream = Load(packed);
    for (unsigned threads : {1u, 4u}) {
      const Decoding decoded = ParallelDecompress(stream, threads);
      EXPECT_EQ(decoded.result, Result::kOk) << name;
      EXPECT_TRUE(decoded.output == input) << name;
    }
  }
  // Reached only if no ASSERT has returned early; after such a failure the folder and its files
  // stay behind.
  std::filesystem::remove_all(plain.parent_path());
}

}  // namespace
}  // namespace vorpa::engine
