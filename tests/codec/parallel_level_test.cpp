// The parallel compressor at every block size writes what the bzip2 tool
// writes with the same -N, at one thread and several: the header's level
// and the blocks cut where libbz2 cuts them at 100,000 x N - 19 symbols.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/block_splitter.h"
#include "engine/parallel_compressor.h"
#include "support/scratch_folder.h"

namespace vorpa::engine {
namespace {

class CStringSink : public platform::IByteSink {
 public:
  void Write(const void* data, std::size_t size) override {
    m_bytes.append(static_cast<const char*>(data), size);
  }
  std::string m_bytes;
};

std::string ParallelCompress(const std::string& input, unsigned threads, int level) {
  CStringSink sink;
  CParallelCompressor::Options options{threads, {}};
  options.level = level;
  CParallelCompressor compressor(options, sink);
  constexpr std::size_t kPiece = 40009;  // cuts fall inside pieces, not at their ends
  for (std::size_t at = 0; at < input.size(); at += kPiece) {
    compressor.Write(input.data() + at, std::min(kPiece, input.size() - at));
  }
  compressor.Finish();
  return sink.m_bytes;
}

// `count` bytes no two neighbours of which are equal: one symbol each, so
// the byte count is the symbol count.
std::string Distinct(std::size_t count) {
  std::string bytes;
  for (std::size_t i = 0; i < count; ++i) {
    char b = static_cast<char>((i * 7 + 3) % 251);
    if (!bytes.empty() && bytes.back() == b) b = static_cast<char>(b + 1);
    bytes.push_back(b);
  }
  return bytes;
}

struct LevelCase {
  int level;
  long offset;  // the input's symbols less the level's block limit
  std::size_t blocks;
};

void PrintTo(const LevelCase& c, std::ostream* out) {
  *out << "level " << c.level << " at " << c.offset;
}

class LevelTest : public test::ScratchTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(LevelTest, WritesTheBzip2ToolsBytes) {
  const LevelCase c = GetParam();
  const std::string input = Distinct(static_cast<std::size_t>(
      static_cast<long>(BlockSymbolsOf(c.level)) * static_cast<long>(c.blocks) + c.offset));
  test::WriteBytes(Native("input"), input);
  const std::string level = std::to_string(c.level);
  ASSERT_EQ(test::Shell("bzip2 -" + level + " -c '" + Native("input").string() + "' > '" +
                        Native("input.bz2").string() + "'"),
            0);
  const std::string reference = test::ReadBytes(Native("input.bz2"));
  ASSERT_EQ(reference.substr(0, 4), "BZh" + level);
  for (unsigned threads : {1u, 3u, 8u}) {
    EXPECT_TRUE(ParallelCompress(input, threads, c.level) == reference) << threads << " threads";
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, LevelTest, ::testing::Values(
    LevelCase{1, -1, 1}, LevelCase{1, 0, 1}, LevelCase{1, 1, 1}, LevelCase{1, 1, 3},
    LevelCase{5, -1, 1}, LevelCase{5, 0, 1}, LevelCase{5, 1, 1}, LevelCase{5, 0, 2},
    LevelCase{9, -1, 1}, LevelCase{9, 0, 1}, LevelCase{9, 1, 1}),
    [](const auto& param_info) {
      const long offset = param_info.param.offset;
      return "level" + std::to_string(param_info.param.level) + "_blocks" +
             std::to_string(param_info.param.blocks) + (offset < 0 ? "_under" : offset > 0 ? "_over"
                                                                                     : "_at");
    });
// clang-format on

TEST(LevelEdgeTest, EmptyInputCarriesItsLevel) {
  for (int level : {1, 5, 9}) {
    const std::string stream = ParallelCompress({}, 2, level);
    EXPECT_EQ(stream.substr(0, 4), "BZh" + std::to_string(level));
    EXPECT_EQ(stream.size(), 14u);
  }
}

TEST(LevelEdgeTest, NoSuchLevelIsRefused) {
  for (int level : {0, 10}) {
    CStringSink sink;
    CParallelCompressor::Options options{1, {}};
    options.level = level;
    EXPECT_THROW(CParallelCompressor(options, sink), CEngineError) << level;
  }
}

}  // namespace
}  // namespace vorpa::engine
