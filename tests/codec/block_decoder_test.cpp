// Our own bzip2 block decoder against libbz2 in this process: blocks built
// here field by field (good ones, randomised ones, and each way a header,
// a table, the selectors or the runs can be wrong) must get libbz2's
// verdict on their one-block stream and, when good, its bytes, on every
// CPU path; and the paths agree with each other on whole files.
#include <bzlib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/bit_splicer.h"
#include "engine/block_decoder.h"
#include "engine/parallel_decompressor.h"

namespace vorpa::engine {
namespace {

using Bytes = std::vector<std::uint8_t>;
using decoder::DecoderPath;

constexpr DecoderPath kPaths[] = {DecoderPath::kBest, DecoderPath::kPortable};

// How a constructed block is written; the defaults make a good one.
struct BlockShape {
  Bytes lastColumn;  // the block's bytes as the transform left them
  std::uint32_t origin = 0;
  int level = 9;
  bool bRandomised = false;
  int groups = 2;
  // Selectors written; the default is as many as the symbols need.
  std::optional<std::size_t> selectors;
  // The move-to-front index written for every selector.
  int selectorIndex = 0;
  // Each table's code lengths; the default gives every symbol the same.
  std::vector<std::vector<int>> lengths;
  // The symbols written; the default is the last column's.
  std::optional<std::vector<int>> symbols;
  // Random bits written in place of the symbols (tables that are no code).
  std::size_t noiseBits = 0;
  std::uint32_t crc = 0;
};

struct Written {
  Bytes bytes;
  std::uint64_t bits = 0;
};

// Counts what it writes: the block's length in bits.
class CCountingWriter {
 public:
  void PutBits(std::uint64_t value, int count) {
    m_writer.PutBits(value, count);
    m_nBits += static_cast<std::uint64_t>(count);
  }
  Written Finish() {
    m_writer.PadToByte();
    return {m_writer.Bytes(), m_nBits};
  }

 private:
  CBitWriter m_writer;
  std::uint64_t m_nBits = 0;
};

// The symbols of `column`: move-to-front over the bytes in use, zero runs
// as RUNA/RUNB digits, then the end of the block.
std::vector<int> SymbolsOf(const Bytes& column, int& inUse) {
  std::array<bool, 256> used{};
  for (std::uint8_t b : column) used[b] = true;
  std::vector<std::uint8_t> list;
  for (int b = 0; b < 256; ++b) {
    if (used[static_cast<std::size_t>(b)]) list.push_back(static_cast<std::uint8_t>(b));
  }
  inUse = static_cast<int>(list.size());
  std::vector<int> symbols;
  std::uint32_t zeros = 0;
  const auto flush = [&] {
    while (zeros > 0) {
      if (zeros % 2 == 1) {
        symbols.push_back(0);
        zeros = (zeros - 1) / 2;
      } else {
        symbols.push_back(1);
        zeros = (zeros - 2) / 2;
      }
    }
  };
  for (std::uint8_t b : column) {
    const auto at = static_cast<std::size_t>(std::find(list.begin(), list.end(), b) - list.begin());
    if (at == 0) {
      ++zeros;
      continue;
    }
    flush();
    symbols.push_back(static_cast<int>(at) + 1);
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(at));
    list.insert(list.begin(), b);
  }
  flush();
  symbols.push_back(inUse + 1);
  return symbols;
}

Written WriteBlock(const BlockShape& shape) {
  int inUse = 0;
  std::vector<int> symbols = SymbolsOf(shape.lastColumn, inUse);
  if (shape.symbols) symbols = *shape.symbols;
  const int alphabet = inUse + 2;
  CCountingWriter out;
  out.PutBits(kBlockMagic, 48);
  out.PutBits(shape.crc, 32);
  out.PutBits(shape.bRandomised ? 1 : 0, 1);
  out.PutBits(shape.origin, 24);
  std::array<bool, 256> used{};
  for (std::uint8_t b : shape.lastColumn) used[b] = true;
  unsigned ranges = 0;
  for (int r = 0; r < 16; ++r) {
    for (int i = 0; i < 16; ++i) {
      if (used[static_cast<std::size_t>(r * 16 + i)]) ranges |= 0x8000u >> r;
    }
  }
  out.PutBits(ranges, 16);
  for (int r = 0; r < 16; ++r) {
    if (!(ranges & (0x8000u >> r))) continue;
    unsigned bits = 0;
    for (int i = 0; i < 16; ++i) {
      if (used[static_cast<std::size_t>(r * 16 + i)]) bits |= 0x8000u >> i;
    }
    out.PutBits(bits, 16);
  }
  out.PutBits(static_cast<unsigned>(shape.groups), 3);
  const std::size_t selectors = shape.selectors.value_or((symbols.size() + 49) / 50);
  out.PutBits(selectors, 15);
  for (std::size_t i = 0; i < selectors; ++i) {
    for (int j = 0; j < shape.selectorIndex; ++j) out.PutBits(1, 1);
    out.PutBits(0, 1);
  }
  int width = 1;
  while ((1 << width) < alphabet) ++width;
  std::vector<std::vector<int>> lengths = shape.lengths;
  lengths.resize(static_cast<std::size_t>(std::max(shape.groups, 0)));
  for (auto& table : lengths) {
    if (table.empty()) table.assign(static_cast<std::size_t>(alphabet), width);
    int current = table[0];
    out.PutBits(static_cast<unsigned>(current) & 31u, 5);
    for (int target : table) {
      for (; current < target; ++current) out.PutBits(2, 2);
      for (; current > target; --current) out.PutBits(3, 2);
      out.PutBits(0, 1);
    }
  }
  // Canonical codes of the first table, which every selector names.
  const std::vector<int>& first = lengths.empty() ? std::vector<int>() : lengths[0];
  std::vector<std::uint32_t> codes(first.size());
  std::uint32_t next = 0;
  for (int length = 1; length <= 20; ++length) {
    for (std::size_t s = 0; s < first.size(); ++s) {
      if (first[s] == length) codes[s] = next++;
    }
    next <<= 1;
  }
  if (shape.noiseBits > 0) {
    std::mt19937 random(7);
    for (std::size_t i = 0; i < shape.noiseBits; ++i) out.PutBits(random() & 1u, 1);
  } else {
    for (int symbol : symbols) {
      const auto at = static_cast<std::size_t>(symbol);
      out.PutBits(at < codes.size() ? codes[at] : 0, at < first.size() ? first[at] : 1);
    }
  }
  return out.Finish();
}

struct Outcome {
  bool bOk = false;
  Bytes bytes;  // libbz2's: also what it wrote before it failed
};

// libbz2 on the block's one-block stream.
Outcome Libbz2(const BlockBits& block) {
  CBitWriter stream;
  stream.PutBits(0x425A6830u + static_cast<unsigned>(block.level), 32);
  stream.AppendBits(block.data, static_cast<std::uint64_t>(block.skip), block.bitCount);
  stream.PutBits(kEndMagic, 48);
  stream.PutBits(ReadBits(block.data, block.size, static_cast<std::uint64_t>(block.skip) + 48, 32),
                 32);
  stream.PadToByte();
  Bytes& input = stream.Bytes();
  bz_stream bz{};
  EXPECT_EQ(BZ2_bzDecompressInit(&bz, 0, 0), BZ_OK);
  bz.next_in = reinterpret_cast<char*>(input.data());
  bz.avail_in = static_cast<unsigned>(input.size());
  Outcome outcome;
  std::vector<char> piece(1 << 16);
  int result = BZ_OK;
  do {
    bz.next_out = piece.data();
    bz.avail_out = static_cast<unsigned>(piece.size());
    result = BZ2_bzDecompress(&bz);
    outcome.bytes.insert(outcome.bytes.end(), piece.data(), bz.next_out);
  } while (result == BZ_OK && (bz.avail_out == 0 || bz.avail_in > 0));
  outcome.bOk = result == BZ_STREAM_END && bz.avail_in == 0;
  BZ2_bzDecompressEnd(&bz);
  return outcome;
}

Outcome Ours(const BlockBits& block, DecoderPath path) {
  WorkerState state(path);
  RangeOutput output;
  const Decoded decoded = VerifyBlock(block, std::size_t{64} << 20, output, state);
  Outcome outcome;
  outcome.bOk = decoded.bOk;
  if (decoded.bOk) outcome.bytes = output.Copy();
  return outcome;
}

std::uint32_t NaiveCrc(const Bytes& bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::uint8_t b : bytes) {
    crc ^= std::uint32_t{b} << 24;
    for (int i = 0; i < 8; ++i) crc = (crc << 1) ^ ((crc & 0x80000000u) ? 0x04C11DB7u : 0u);
  }
  return ~crc;
}

BlockBits BitsOf(const Written& written, int level) {
  return {written.bytes.data(), written.bytes.size(), 0, written.bits, level};
}

// The shape with the CRC of what libbz2 makes of it (it writes the bytes
// before it checks the CRC): good wherever the rest is.
BlockShape WithItsCrc(BlockShape shape) {
  const Written first = WriteBlock(shape);
  shape.crc = NaiveCrc(Libbz2(BitsOf(first, shape.level)).bytes);
  return shape;
}

// libbz2's verdict and bytes on every path; returns libbz2's verdict.
bool ExpectLibbz2sOutcome(const BlockBits& block, const std::string& what) {
  const Outcome reference = Libbz2(block);
  for (DecoderPath path : kPaths) {
    const Outcome ours = Ours(block, path);
    EXPECT_EQ(ours.bOk, reference.bOk) << what << ", path " << static_cast<int>(path);
    if (ours.bOk && reference.bOk) {
      EXPECT_TRUE(ours.bytes == reference.bytes) << what << ", path " << static_cast<int>(path);
    }
  }
  return reference.bOk;
}

Bytes Noise(std::size_t count, unsigned seed, int alphabet = 256) {
  std::mt19937 random(seed);
  Bytes bytes(count);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(random() % static_cast<unsigned>(alphabet));
  return bytes;
}

struct ShapeCase {
  const char* label;
  std::function<BlockShape()> make;
  bool bGood;  // libbz2's verdict, so that each case shows the branch it means
};

void PrintTo(const ShapeCase& c, std::ostream* out) { *out << c.label; }

BlockShape Column(Bytes column, std::uint32_t origin = 0) {
  BlockShape shape;
  shape.lastColumn = std::move(column);
  shape.origin = origin;
  return shape;
}

// The column edited, then given the CRC of what libbz2 makes of it.
template <class Edit>
std::function<BlockShape()> Edited(Bytes column, std::uint32_t origin, Edit edit) {
  return [column, origin, edit] {
    BlockShape shape = Column(column, origin);
    edit(shape);
    return WithItsCrc(shape);
  };
}

std::function<BlockShape()> Good(Bytes column, std::uint32_t origin = 0) {
  return Edited(std::move(column), origin, [](BlockShape&) {});
}

// The lengths of a table over the shape's symbols, each from `pick`.
std::vector<int> Lengths(const BlockShape& shape, const std::function<int(int)>& pick) {
  std::array<bool, 256> used{};
  for (std::uint8_t b : shape.lastColumn) used[b] = true;
  const int alphabet = static_cast<int>(std::count(used.begin(), used.end(), true)) + 2;
  std::vector<int> lengths(static_cast<std::size_t>(alphabet));
  for (int s = 0; s < alphabet; ++s) lengths[static_cast<std::size_t>(s)] = pick(s);
  return lengths;
}

const Bytes kText = [] {
  const std::string text = "the block decoder and the blocks it decodes, sorted and run ";
  Bytes bytes(text.begin(), text.end());
  return bytes;
}();

// clang-format off
class BlockShapeTest : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(BlockShapeTest, GetsLibbz2sVerdictAndBytes) {
  const BlockShape shape = GetParam().make();
  const Written written = WriteBlock(shape);
  EXPECT_EQ(ExpectLibbz2sOutcome(BitsOf(written, shape.level), GetParam().label), GetParam().bGood);
}

// An alphabet of `n` symbols in use gives n + 2 with RUNA, RUNB and the end.
INSTANTIATE_TEST_SUITE_P(Table, BlockShapeTest, ::testing::Values(
    ShapeCase{"one byte", Good({0x41}), true},
    ShapeCase{"text, origin in the middle", Good(kText, 17), true},
    ShapeCase{"noise: a column of many short cycles", Good(Noise(5000, 1), 4321), true},
    ShapeCase{"long zero runs", Good(Bytes(70000, 7), 9), true},
    ShapeCase{"the largest block of level 1", Edited(Noise(100000, 2, 3), 5, [](BlockShape& s) { s.level = 1; }), true},
    ShapeCase{"one byte more than level 1 allows", Edited(Noise(100001, 2, 3), 5, [](BlockShape& s) { s.level = 1; }), false},
    ShapeCase{"a zero run past the level's size", Edited(Bytes(100001, 4), 5, [](BlockShape& s) { s.level = 1; }), false},
    ShapeCase{"22 zero-run symbols", Edited(kText, 0, [](BlockShape& s) { s.symbols = std::vector<int>(22, 0); s.symbols->push_back(3); }), false},
    ShapeCase{"randomised, past the table's 512 gaps", Edited(Noise(400000, 3, 200), 99, [](BlockShape& s) { s.bRandomised = true; }), true},
    ShapeCase{"origin the last byte", Good(kText, static_cast<std::uint32_t>(kText.size() - 1)), true},
    ShapeCase{"origin one past the block", Edited(kText, 0, [](BlockShape& s) { s.origin = static_cast<std::uint32_t>(kText.size()); }), false},
    ShapeCase{"origin past the level's limit", Edited(kText, 0, [](BlockShape& s) { s.origin = 900011; }), false},
    ShapeCase{"no byte in use", Edited(kText, 0, [](BlockShape& s) { s.lastColumn.clear(); }), false},
    ShapeCase{"one group", Edited(kText, 0, [](BlockShape& s) { s.groups = 1; }), false},
    ShapeCase{"six groups", Edited(kText, 0, [](BlockShape& s) { s.groups = 6; }), true},
    ShapeCase{"seven groups", Edited(kText, 0, [](BlockShape& s) { s.groups = 7; }), false},
    ShapeCase{"no selector", Edited(kText, 0, [](BlockShape& s) { s.selectors = 0; }), false},
    ShapeCase{"a selector past the groups", Edited(kText, 0, [](BlockShape& s) { s.selectorIndex = 2; }), false},
    ShapeCase{"too few selectors for the symbols", Edited(Noise(3000, 4), 0, [](BlockShape& s) { s.selectors = 10; }), false},
    ShapeCase{"18,002 selectors", Edited(kText, 0, [](BlockShape& s) { s.selectors = 18002; }), true},
    ShapeCase{"18,003 selectors: the last read and dropped", Edited(kText, 0, [](BlockShape& s) { s.selectors = 18003; }), true},
    ShapeCase{"32,767 selectors", Edited(kText, 0, [](BlockShape& s) { s.selectors = 32767; }), true},
    ShapeCase{"a code length of 0", Edited(kText, 0, [](BlockShape& s) { s.lengths = {Lengths(s, [](int) { return 0; })}; }), false},
    ShapeCase{"a code length of 21", Edited(kText, 0, [](BlockShape& s) { s.lengths = {Lengths(s, [](int i) { return i == 5 ? 21 : 5; })}; }), false},
    ShapeCase{"codes of 12 to 20 bits", Edited(Noise(4000, 5), 3, [](BlockShape& s) { s.lengths = {Lengths(s, [](int i) { return 12 + i % 9; })}; }), true},
    ShapeCase{"an incomplete table", Edited(kText, 2, [](BlockShape& s) { s.lengths = {Lengths(s, [](int) { return 7; })}; }), true},
    ShapeCase{"an over-subscribed table", Edited(kText, 2, [](BlockShape& s) { s.lengths = {Lengths(s, [](int i) { return 1 + i % 3; })}; s.noiseBits = 3000; }), false},
    ShapeCase{"an over-subscribed table, few symbols", Edited({1, 2}, 0, [](BlockShape& s) { s.lengths = {Lengths(s, [](int) { return 1; })}; s.noiseBits = 40; }), false}
));
// clang-format on

// libbz2 finds a block corrupt that ends where a run's count is due; with
// the count it is good.
TEST(BlockDecoderTest, FourEqualBytesAtTheEndWantTheirCount) {
  for (std::size_t count = 1; count <= 9; ++count) {
    const BlockShape shape = WithItsCrc(Column(Bytes(count, 'a')));
    const bool bGood = ExpectLibbz2sOutcome(BitsOf(WriteBlock(shape), 9), std::to_string(count));
    EXPECT_EQ(bGood, count != 4 && count != 9) << count;
  }
}

// Every range shorter than the block, and a few longer, as the engine
// hands them out: only the exact one is good.
TEST(BlockDecoderTest, EveryTruncationAndOverhangFails) {
  const BlockShape shape = WithItsCrc(Column(kText, 11));
  Written written = WriteBlock(shape);
  written.bytes.resize(written.bytes.size() + 16, 0x5A);
  for (std::uint64_t bits = 81; bits <= written.bits + 100; ++bits) {
    const BlockBits block{written.bytes.data(), static_cast<std::size_t>((bits + 7) / 8), 0, bits,
                          9};
    EXPECT_EQ(ExpectLibbz2sOutcome(block, std::to_string(bits)), bits == written.bits) << bits;
  }
}

// Behind a block that ends early, a block magic makes libbz2 decode a second
// block in the same stream; the verdict is still libbz2's.
TEST(BlockDecoderTest, ASecondBlockBehindTheFirstIsLibbz2sToJudge) {
  const BlockShape shape = WithItsCrc(Column(kText, 3));
  const Written one = WriteBlock(shape);
  CCountingWriter two;
  for (const Written* part : {&one, &one}) {
    for (std::uint64_t bit = 0; bit < part->bits; ++bit) {
      two.PutBits(ReadBits(part->bytes.data(), part->bytes.size(), bit, 1), 1);
    }
  }
  const Written both = two.Finish();
  // Two equal blocks: the combined CRC is not the first block's, so this fails.
  EXPECT_FALSE(ExpectLibbz2sOutcome(BitsOf(both, 9), "two blocks"));
}

// Each bit of a good block flipped in turn.
TEST(BlockDecoderTest, EveryBitFlipGetsLibbz2sVerdict) {
  const BlockShape shape = WithItsCrc(Column(kText, 5));
  const Written written = WriteBlock(shape);
  for (std::uint64_t bit = 0; bit < written.bits; ++bit) {
    Written flipped = written;
    flipped.bytes[bit / 8] ^= static_cast<std::uint8_t>(0x80u >> (bit % 8));
    ExpectLibbz2sOutcome(BitsOf(flipped, 9), std::to_string(bit));
  }
}

// Whole files through the engine on each path: the same bytes as the input.
TEST(BlockDecoderTest, CpuPathsAgreeOnWholeFiles) {
  Bytes input;
  for (int i = 0; i < 20000; ++i) {
    std::string word = "word";
    word += std::to_string(i * 7919 % 1237);
    word += i % 13 ? " " : "\n";
    input.insert(input.end(), word.begin(), word.end());
  }
  const Bytes noise = Noise(300000, 9);
  input.insert(input.end(), noise.begin(), noise.end());
  input.insert(input.end(), 200000, 0);
  const Bytes wide = Noise(300000, 10, 256);
  for (std::size_t i = 0; i < wide.size(); i += 3) input.push_back(wide[i] < 128 ? wide[i] : 255);
  for (int level : {1, 9}) {
    std::vector<char> compressed(input.size() * 2 + 1000);
    auto length = static_cast<unsigned>(compressed.size());
    ASSERT_EQ(
        BZ2_bzBuffToBuffCompress(compressed.data(), &length, reinterpret_cast<char*>(input.data()),
                                 static_cast<unsigned>(input.size()), level, 0, 0),
        BZ_OK);
    for (DecoderPath path : kPaths) {
      CParallelDecompressor::Options options;
      options.threads = 2;
      options.decoderPath = path;
      class CSink : public platform::IByteSink {
       public:
        void Write(const void* data, std::size_t size) override {
          const auto* bytes = static_cast<const std::uint8_t*>(data);
          m_bytes.insert(m_bytes.end(), bytes, bytes + size);
        }
        Bytes m_bytes;
      } sink;
      class CSource : public platform::IByteSource {
       public:
        CSource(const char* data, std::size_t size) : m_data(data), m_size(size) {}
        std::size_t Read(void* buffer, std::size_t size) override {
          const std::size_t take = std::min(size, m_size - m_at);
          std::copy_n(m_data + m_at, take, static_cast<char*>(buffer));
          m_at += take;
          return take;
        }

       private:
        const char* m_data;
        std::size_t m_size;
        std::size_t m_at = 0;
      } source(compressed.data(), length);
      ASSERT_EQ(CParallelDecompressor(options).Run(source, sink),
                CParallelDecompressor::Result::kOk);
      EXPECT_TRUE(sink.m_bytes == input)
          << "level " << level << ", path " << static_cast<int>(path);
    }
  }
}

}  // namespace
}  // namespace vorpa::engine
