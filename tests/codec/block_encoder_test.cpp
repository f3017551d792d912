// Our block encoder against libbz2 in this process: for every block we
// encode, the bits libbz2 writes for the same input as a one-block stream;
// a block we leave to libbz2 must be a periodic one.
#include <bzlib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/bit_splicer.h"
#include "engine/block_splitter.h"
#include "engine/encoder/block_encoder.h"
#include "engine/encoder/code_lengths.h"
#include "engine/encoder/mtf_coder.h"
#include "engine/parallel_compressor.h"
#include "support/libbz2_block.h"
#include "support/test_seed.h"

// libbz2's own length builder, exported by the library though not declared
// in its header: the reference for ours.
extern "C" void BZ2_hbMakeCodeLengths(unsigned char* len, int* freq, int alphaSize, int maxLen);

namespace vorpa::engine::encoder {
namespace {

using Bytes = std::vector<std::uint8_t>;

using test::IsPeriodic;

// Encodes `input` (one block's worth at `level`) and holds it to libbz2.
// Returns whether we encoded it (false: left to libbz2, checked periodic).
bool ExpectLibbz2Bytes(const Bytes& input, int level, const std::string& label) {
  CBlockSplitter splitter(level);
  EXPECT_EQ(splitter.Scan(input.data(), input.size()), CBlockSplitter::kNoCut)
      << label << ": more than one block";
  CRle1Block block;
  block.Add(input.data(), input.size());
  block.Close();
  CBlockEncoder encoder;
  EncodedBlock ours;
  if (!encoder.Encode(block, ours)) {
    EXPECT_TRUE(IsPeriodic(block.Symbols())) << label << ": refused but not periodic";
    return false;
  }
  std::uint64_t nBits = 0;
  const auto reference = test::Libbz2BlockBits(input.data(), input.size(), level, nBits);
  EXPECT_TRUE(reference) << label << ": libbz2 wrote no block";
  EXPECT_EQ(ours.nBits, nBits) << label;
  EXPECT_TRUE(reference && ours.bytes == *reference) << label;
  return true;
}

Bytes Noise(std::size_t size, unsigned seed, unsigned alphabet = 256) {
  std::mt19937 random(seed);
  Bytes bytes(size);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(random() % alphabet);
  return bytes;
}

Bytes Text(std::size_t size, unsigned seed) {
  static const char* const words[] = {"the ", "block ",  "sorting ",    "of ",
                                      "a ",   "file\n",  "compressor ", "runs ",
                                      "in ",  "order, ", "1999 "};
  std::mt19937 random(seed);
  Bytes bytes;
  while (bytes.size() < size) {
    const char* word = words[random() % 11];
    bytes.insert(bytes.end(), word, word + std::char_traits<char>::length(word));
  }
  bytes.resize(size);
  return bytes;
}

struct BlockCase {
  const char* label;
  std::function<Bytes()> make;
  int level = 9;
};

void PrintTo(const BlockCase& c, std::ostream* out) { *out << c.label; }

// Without the suffix sorter (the Windows build) every block goes to libbz2.
class BlockEncoderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveBlockSort()) GTEST_SKIP() << "built without the suffix sorter";
  }
};

class BlockIdentityTest : public ::testing::TestWithParam<BlockCase> {
 protected:
  void SetUp() override {
    if (!HaveBlockSort()) GTEST_SKIP() << "built without the suffix sorter";
  }
};

TEST_P(BlockIdentityTest, WritesLibbz2sBits) {
  EXPECT_TRUE(ExpectLibbz2Bytes(GetParam().make(), GetParam().level, GetParam().label));
}

Bytes TextWithRuns() {
  Bytes bytes = Text(200000, 5);
  for (std::size_t at = 1000; at + 1000 < bytes.size(); at += 7919)
    std::fill_n(bytes.begin() + static_cast<long>(at), at % 700, static_cast<std::uint8_t>(at));
  return bytes;
}

// The largest input of one block at `level`: text the splitter cuts there.
Bytes FullBlockOfText(int level) {
  Bytes text = Text(std::size_t{100000} * static_cast<std::size_t>(level) + 50000, 11);
  CBlockSplitter splitter(level);
  text.resize(splitter.Scan(text.data(), text.size()));
  return text;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, BlockIdentityTest, ::testing::Values(
    BlockCase{"one_byte", [] { return Bytes{'x'}; }},
    BlockCase{"two_bytes", [] { return Bytes{'a', 'b'}; }},
    BlockCase{"two_bytes_descending", [] { return Bytes{'b', 'a'}; }},
    BlockCase{"three_bytes", [] { return Bytes{'c', 'a', 'b'}; }},
    BlockCase{"two_symbols", [] { return Noise(100000, 1, 2); }},
    BlockCase{"three_symbols", [] { return Noise(5000, 2, 3); }},
    BlockCase{"noise", [] { return Noise(800000, 3); }},
    BlockCase{"all_byte_values", [] { Bytes b(256); for (int i = 0; i < 256; ++i) b[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(255 - i); return b; }},
    BlockCase{"text", [] { return Text(500000, 4); }},
    BlockCase{"text_with_runs", TextWithRuns},
    BlockCase{"full_block_level_9", [] { return FullBlockOfText(9); }},
    BlockCase{"full_block_level_1", [] { return FullBlockOfText(1); }, 1},
    BlockCase{"full_block_level_2", [] { return FullBlockOfText(2); }, 2},
    BlockCase{"full_block_level_5", [] { return FullBlockOfText(5); }, 5},
    BlockCase{"noise_level_3", [] { return Noise(299000, 6); }, 3},
    // So many equal starts that the least rotation is found by the race.
    BlockCase{"many_equal_starts", [] { Bytes b; for (int i = 0; i < 100000; ++i) { b.push_back('a'); b.push_back('b'); } b.push_back('b'); return b; }},
    BlockCase{"long_run_in_noise", [] { Bytes b = Noise(3000, 7); b.insert(b.begin() + 1500, 200000, 0); return b; }}),
    [](const auto& param_info) { return std::string(param_info.param.label); });
// clang-format on

// Small inputs where every stage meets its edges: runs of every length to
// 299 after a distinct byte, powers of two, random short inputs.
TEST_F(BlockEncoderTest, SmallInputsOfEveryShape) {
  for (std::size_t length = 1; length < 300; ++length) {
    Bytes input(length, 'r');
    input.insert(input.begin(), 'a');
    ExpectLibbz2Bytes(input, 9, "run " + std::to_string(length));
  }
  for (std::size_t size = 1; size <= 65536; size *= 2)
    ExpectLibbz2Bytes(Noise(size, static_cast<unsigned>(size)), 9, "noise " + std::to_string(size));
  for (unsigned seed = 0; seed < 400; ++seed) {
    const Bytes input = Noise(1 + seed, seed, 1 + seed % 20);
    ExpectLibbz2Bytes(input, 9, "short noise " + std::to_string(seed));
  }
}

// 2 to 6 tables: the symbol count crosses 200, 600, 1200 and 2400 in these
// ranges (noise gives about a symbol per byte).
TEST_F(BlockEncoderTest, EveryTableCountThreshold) {
  for (const std::size_t threshold : {200u, 600u, 1200u, 2400u}) {
    for (std::size_t size = threshold - 12; size <= threshold + 4; ++size)
      ExpectLibbz2Bytes(Noise(size, static_cast<unsigned>(size)), 9,
                        "size " + std::to_string(size));
  }
}

// Periodic blocks are left to libbz2, the others never.
TEST_F(BlockEncoderTest, RefusesExactlyThePeriodicBlocks) {
  struct Case {
    Bytes input;
    bool bPeriodic;
  };
  const Case cases[] = {
      {Bytes{'a', 'a'}, true},
      {Bytes(4 * 255, 'z'), true},  // RLE1: four z and a count, four times over
      {Bytes(1000, 'z'), false},    // the last run is shorter
      {Bytes{'a', 'b', 'a', 'b'}, true},
      {Bytes{'a', 'b', 'a', 'b', 'a'}, false},
      {Bytes{'b', 'a', 'a'}, false},
  };
  for (const Case& c : cases) {
    const std::string label(c.input.begin(),
                            c.input.begin() + std::min<long>(8, static_cast<long>(c.input.size())));
    EXPECT_EQ(!ExpectLibbz2Bytes(c.input, 9, label), c.bPeriodic) << label;
  }
}

// Against rotating by brute force: every string over three letters up to
// length 9.
TEST(LeastRotationTest, EqualsTheBruteForceAnswerOnEveryShortString) {
  for (std::size_t n = 1; n <= 9; ++n) {
    std::size_t count = 1;
    for (std::size_t i = 0; i < n; ++i) count *= 3;
    for (std::size_t code = 0; code < count; ++code) {
      Bytes s(n);
      std::size_t digits = code;
      for (std::uint8_t& letter : s) {
        letter = static_cast<std::uint8_t>('a' + digits % 3);
        digits /= 3;
      }
      const auto rotation = [&](std::size_t r) {
        Bytes out(s.begin() + static_cast<long>(r), s.end());
        out.insert(out.end(), s.begin(), s.begin() + static_cast<long>(r));
        return out;
      };
      std::size_t least = 0;
      for (std::size_t r = 1; r < n; ++r) {
        if (rotation(r) < rotation(least)) least = r;
      }
      const LeastRotation found = FindLeastRotationOf(s.data(), n);
      const std::string label(s.begin(), s.end());
      EXPECT_EQ(found.bPeriodic, IsPeriodic(s)) << label;
      EXPECT_TRUE(rotation(found.start) == rotation(least)) << label;
    }
  }
}

// Real files of this machine, cut into blocks as libbz2 cuts them.
TEST_F(BlockEncoderTest, RealFiles) {
  const char* candidates[] = {"/usr/lib/x86_64-linux-gnu/libstdc++.so.6", "/usr/bin/cmake",
                              "/usr/share/common-licenses/GPL-3", "/usr/include/stdlib.h"};
  int tried = 0;
  for (const char* path : candidates) {
    std::ifstream file(path, std::ios::binary);
    if (!file) continue;
    Bytes input((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    CBlockSplitter splitter(9);
    std::size_t at = 0;
    for (int block = 0; block < 3 && at < input.size(); ++block) {
      const std::size_t cut = splitter.Scan(input.data() + at, input.size() - at);
      const std::size_t end = cut == CBlockSplitter::kNoCut ? input.size() : at + cut;
      ExpectLibbz2Bytes(
          Bytes(input.begin() + static_cast<long>(at), input.begin() + static_cast<long>(end)), 9,
          std::string(path) + " block " + std::to_string(block));
      if (cut == CBlockSplitter::kNoCut) break;
      splitter = CBlockSplitter(9);
      at = end;
    }
    ++tried;
  }
  if (tried == 0) GTEST_SKIP() << "no real files here";
}

// Generated run structures over small and large alphabets; the seed is
// printed, and VORPA_SEED repeats a run.
TEST_F(BlockEncoderTest, RandomRunStructures) {
  const unsigned seed = test::TestSeed();
  std::mt19937 random(seed);
  for (int round = 0; round < 40; ++round) {
    const unsigned alphabet = 1 + random() % (round % 2 ? 4 : 256);
    const std::size_t target = random() % (round % 4 == 0 ? 400000 : 3000) + 1;
    Bytes input;
    while (input.size() < target) {
      const std::size_t length = random() % 3 == 0 ? 1 + random() % 600 : 1 + random() % 5;
      input.insert(input.end(), length, static_cast<std::uint8_t>(random() % alphabet));
    }
    ExpectLibbz2Bytes(input, 9, "seed " + std::to_string(seed) + " round " + std::to_string(round));
  }
}

// Each vector path against the scalar one, on positions near and far
// (alphabets of 2 to 256 symbols, skewed so that both ends of the list are
// reached).
TEST(MoveToFrontTest, EveryPathEqualsTheScalarPath) {
  std::mt19937 random(77);
  for (const MtfPath path : {MtfPath::kSse2, MtfPath::kAvx2, MtfPath::kBest}) {
    if (!HaveMoveToFrontPath(path)) {
      std::printf("path %d: not on this CPU\n", static_cast<int>(path));
      continue;
    }
    for (const unsigned alphabet : {2u, 15u, 16u, 17u, 31u, 33u, 64u, 65u, 100u, 255u, 256u}) {
      Bytes column(200000);
      for (auto& b : column) {
        const unsigned anywhere = random() % alphabet;
        b = static_cast<std::uint8_t>(random() % 4 == 0 ? anywhere : anywhere % 8);
      }
      MtfSymbols vector, scalar;
      CodeMoveToFront(column, column, vector, path);
      CodeMoveToFront(column, column, scalar, MtfPath::kScalar);
      EXPECT_TRUE(vector.symbols == scalar.symbols) << static_cast<int>(path) << " " << alphabet;
      EXPECT_TRUE(vector.frequencies == scalar.frequencies) << alphabet;
    }
  }
}

// Our lengths against libbz2's builder on random tables, including those
// deep enough to be rebuilt from halved weights.
TEST(CodeLengthsTest, EqualLibbz2sOnRandomTables) {
  std::mt19937 random(20261225);
  for (int round = 0; round < 20000; ++round) {
    const int alphaSize = 3 + static_cast<int>(random() % 256);
    std::uint32_t frequencies[258];
    int theirs[258];
    const int shape = round % 3;
    for (int i = 0; i < alphaSize; ++i) {
      std::uint32_t f = 0;
      if (shape == 0) f = random() % 50;
      if (shape == 1) f = random() % 2 ? 0 : random() % 4000;
      if (shape == 2) f = 1u << (random() % 12);  // skewed: deep trees
      frequencies[i] = f;
      theirs[i] = static_cast<int>(f);
    }
    std::uint8_t ours[258];
    unsigned char reference[258];
    MakeCodeLengths(frequencies, alphaSize, 17, ours);
    BZ2_hbMakeCodeLengths(reference, theirs, alphaSize, 17);
    ASSERT_TRUE(std::equal(ours, ours + alphaSize, reference)) << "round " << round;
  }
}

}  // namespace
}  // namespace vorpa::engine::encoder
