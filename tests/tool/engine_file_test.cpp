// One file through the tool's parallel engine: where the decoder finds an
// archive beyond its limits, the library's decoder takes over from the start
// for every kind of target (the derived name, -o, -c), and the output is
// whole; a file target is never left half written.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "notify/notifications.h"
#include "platform/file_stream.h"
#include "support/recording_window.h"
#include "support/scratch_folder.h"
#include "tool/engine_file.h"

namespace vorpa::test {
namespace {

namespace fs = std::filesystem;

class EngineFileTest : public ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    m_strInput = SampleText(400'000);
    WriteBytes(Native("in"), m_strInput);
    ASSERT_EQ(
        Shell("bzip2 -c '" + Native("in").string() + "' > '" + Native("data.bz2").string() + "'"),
        0);
  }

  // Decoder options whose false block candidates the parallel decoder
  // cannot settle: it gives up as beyond its limits.
  static engine::CParallelDecompressor::Options Overwhelmed() {
    engine::CParallelDecompressor::Options options;
    options.threads = 2;
    for (std::uint64_t bit = 200; bit < 200 + 8 * 200; bit += 8) {
      options.extraCandidates.push_back(bit);
    }
    return options;
  }

  // Runs the decompression with standard output sent to `name`.
  bool ToStandardOutput(const std::string& name) {
    const int saved = ::dup(1);
    const int file = ::open(Native(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(file, 1);
    ::close(file);
    tool::EngineTarget target;
    target.bStandardOutput = true;
    const bool bDone = tool::DecompressWithEngine(Path("data.bz2"), std::nullopt, Overwhelmed(),
                                                  target, {}, nullptr);
    ::dup2(saved, 1);
    ::close(saved);
    return bDone;
  }

  std::string m_strInput;
};

// A sink that keeps nothing.
class CNoSink final : public platform::IByteSink {
 public:
  void Write(const void*, std::size_t) override {}
};

TEST_F(EngineFileTest, BeyondTheDecodersLimitsTheLibrarysDecoderWritesEveryKindOfTarget) {
  {
    platform::CFile archive;
    ASSERT_TRUE(archive.OpenForReading(Path("data.bz2"), platform::ShareMode::kRead));
    platform::CFileSource source(archive);
    CNoSink sink;
    ASSERT_EQ(engine::CParallelDecompressor(Overwhelmed()).Run(source, sink),
              engine::CParallelDecompressor::Result::kUnusual);
  }
  CRecordingWindow listener;
  listener.ListenToAll();
  EXPECT_TRUE(
      tool::DecompressWithEngine(Path("data.bz2"), std::nullopt, Overwhelmed(), {}, {}, nullptr));
  EXPECT_TRUE(ReadBytes(Native("data")) == m_strInput);

  tool::EngineTarget named;
  named.path = Path("chosen.out");
  EXPECT_TRUE(tool::DecompressWithEngine(Path("data.bz2"), std::nullopt, Overwhelmed(), named, {},
                                         nullptr));
  EXPECT_TRUE(ReadBytes(Native("chosen.out")) == m_strInput);

  EXPECT_TRUE(ToStandardOutput("stdout"));
  EXPECT_TRUE(ReadBytes(Native("stdout")) == m_strInput);
  // The decoder that gave up told no failure.
  EXPECT_TRUE(listener.OfKind(WM_BZ_ERROR).empty());
  EXPECT_EQ(listener.OfKind(WM_BZ_UNPACK_DONE).size(), 3U);
}

}  // namespace
}  // namespace vorpa::test
