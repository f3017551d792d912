// Sources that can be read only once, in order: standard input (a pipe fed
// by another process), a FIFO named by path, /dev/stdin. Compressed they give
// the bzip2 tool's bytes, decompressed the original, tested they pass and
// write nothing, at one thread and more;
// none is opened twice (a second open of a FIFO waits for a writer that
// never comes, or the first writer loses its bytes; here it fails at once).
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/file_faults.h"
#include "support/scratch_folder.h"
#include "tool/file_operation.h"
#include "vorpa.h"

namespace vorpa::test {
namespace {

enum class Source { kStandardInput, kFifo, kDevStdin };
enum class Target { kStandardOutput, kFile, kDerived };

struct SourceRow {
  const char* label;
  Source source;
  Target target;
  bool bCompress;
  int level;
  bool bTestOnly = false;  // decoded and checked, nothing written
};

void PrintTo(const SourceRow& row, std::ostream* out) { *out << row.label; }

// Writes all of `bytes` to `fd` in uneven pieces, as a producer would, and
// closes it; false when the reader went away first.
bool Feed(int fd, const std::string& bytes) {
  bool bAll = true;
  for (std::size_t at = 0; at < bytes.size() && bAll;) {
    const ssize_t n =
        ::write(fd, bytes.data() + at, std::min<std::size_t>(7919, bytes.size() - at));
    if (n < 0 && errno == EINTR) continue;
    bAll = n > 0;
    if (bAll) at += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return bAll;
}

class ReadOnceTest : public ScratchTest, public ::testing::WithParamInterface<SourceRow> {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    m_strPlain = SampleText(1'200'000);
    WriteBytes(Native("plain"), m_strPlain);
    // Two streams back to back, the first of several blocks.
    ASSERT_EQ(
        Shell("bzip2 -1 -c '" + Native("plain").string() + "' > '" + Native("two.bz2").string() +
              "' && printf second | bzip2 >> '" + Native("two.bz2").string() + "'"),
        0);
  }

  // What the operation should write, and what it reads.
  std::string Expected(const SourceRow& row) {
    if (row.bTestOnly) return {};
    if (!row.bCompress) return m_strPlain + "second";
    const std::string out = Native("expected").string();
    EXPECT_EQ(Shell("bzip2 -" + std::to_string(row.level) + " -c '" + Native("plain").string() +
                    "' > '" + out + "'"),
              0);
    return ReadBytes(out);
  }
  std::string Input(const SourceRow& row) {
    return row.bCompress ? m_strPlain : ReadBytes(Native("two.bz2"));
  }

  std::string m_strPlain;
};

TEST_P(ReadOnceTest, ReadsTheSourceOnceInOrder) {
  const SourceRow row = GetParam();
  const std::string expected = Expected(row);
  const std::string input = Input(row);
  const std::string fifo = Native("fifo.bz2").string();
  if (row.source == Source::kFifo) {
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  }
  for (unsigned threads : {1u, 4u}) {
    const std::string at = std::to_string(threads) + " threads";
    tool::FileOperation operation;
    operation.bCompress = row.bCompress;
    operation.nLevel = row.level;
    operation.bTestOnly = row.bTestOnly;
    operation.nThreads = threads;
    operation.bStandardInput = row.source == Source::kStandardInput;
    operation.bStandardOutput = row.target == Target::kStandardOutput;
    operation.bExplicitTarget = row.target == Target::kFile;
    const std::string derived = Native("fifo").string();
    const std::string output = row.target == Target::kDerived ? derived : Native("out").string();
    operation.strTarget = U16(output);
    const std::u16string source = row.source == Source::kFifo       ? U16(fifo)
                                  : row.source == Source::kDevStdin ? u"/dev/stdin"
                                                                    : u"";
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const int outFd = ::open(Native("stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const pid_t reader = ::fork();
    if (reader == 0) {
      ::alarm(60);  // a second open of the FIFO would wait for ever
      ::close(pipeEnds[1]);
      if (row.source != Source::kFifo) ::dup2(pipeEnds[0], 0);
      ::dup2(outFd, 1);
      // Each open beyond the source's one and the target file's fails.
      const int opens = (row.source == Source::kStandardInput ? 0 : 1) +
                        (row.target == Target::kStandardOutput ? 0 : 1);
      const platform::CScopedFileFault noSecondOpen(platform::FileOperation::kOpen, opens + 1);
      tool::EngineFailure failure;
      ::_exit(static_cast<int>(tool::RunFileOperation(source, operation, {}, failure)));
    }
    ::close(outFd);
    ::close(pipeEnds[0]);
    bool bFed = false;
    {
      const auto previous = ::signal(SIGPIPE, SIG_IGN);
      if (row.source == Source::kFifo) {
        ::close(pipeEnds[1]);
        bFed = Feed(::open(fifo.c_str(), O_WRONLY), input);
      } else {
        bFed = Feed(pipeEnds[1], input);
      }
      ::signal(SIGPIPE, previous);
    }
    int status = 0;
    ::waitpid(reader, &status, 0);
    EXPECT_TRUE(bFed) << at << ": the reader went away before the end";
    ASSERT_TRUE(WIFEXITED(status)) << at << ": signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), VORPA_OK) << at;
    const std::string written =
        ReadBytes(row.target == Target::kStandardOutput ? Native("stdout").string() : output);
    EXPECT_EQ(written.size(), expected.size()) << at;
    EXPECT_TRUE(written == expected) << at;
    std::filesystem::remove(output);
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Rows, ReadOnceTest, ::testing::Values(
    SourceRow{"filter_compress_level9", Source::kStandardInput, Target::kStandardOutput, true, 9},
    SourceRow{"filter_compress_level1", Source::kStandardInput, Target::kStandardOutput, true, 1},
    SourceRow{"filter_decompress", Source::kStandardInput, Target::kStandardOutput, false, 9},
    SourceRow{"filter_test", Source::kStandardInput, Target::kStandardOutput, false, 9, true},
    SourceRow{"fifo_test", Source::kFifo, Target::kStandardOutput, false, 9, true},
    SourceRow{"standard_input_to_a_file", Source::kStandardInput, Target::kFile, false, 9},
    SourceRow{"fifo_decompress_to_a_file", Source::kFifo, Target::kFile, false, 9},
    SourceRow{"fifo_decompress_to_its_derived_name", Source::kFifo, Target::kDerived, false, 9},
    SourceRow{"fifo_compress_to_standard_output", Source::kFifo, Target::kStandardOutput, true, 9},
    SourceRow{"dev_stdin_decompress", Source::kDevStdin, Target::kStandardOutput, false, 9},
    SourceRow{"dev_stdin_compress_to_a_file", Source::kDevStdin, Target::kFile, true, 5}),
    [](const auto& param_info) { return std::string(param_info.param.label); });
// clang-format on

}  // namespace
}  // namespace vorpa::test
