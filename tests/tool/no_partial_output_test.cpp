// A failed compress or uncompress of the tool (damaged input, a full disk,
// the file size limit, an interrupt) leaves no file under the output's name
// where there was none, and the old file where there was one; no temporary
// file stays behind either. The library's rule (what was written is moved
// into a free name) stays where the caller keeps partial output.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include "platform/interrupts.h"
#include "support/posix/small_mount.h"
#include "support/scratch_folder.h"
#include "tool/file_operation.h"
#include "vorpa.h"

namespace vorpa::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kOld = "the file that was there";

enum class Fault { kTruncatedInput, kFullDisk };

struct FailureRow {
  const char* label;
  bool bCompress;
  Fault fault;
};

void PrintTo(const FailureRow& row, std::ostream* out) { *out << row.label; }

class NoPartialOutputTest : public ScratchTest {
 protected:
  void TearDown() override {
    m_mount.reset();  // before the scratch folder goes
    ScratchTest::TearDown();
  }

  // A bzip2 file of several level-1 blocks, and the same cut short: its
  // first blocks decode, then it ends unexpectedly.
  void MakeArchives() {
    WriteBytes(Native("text"), SampleText(1'500'000));
    ASSERT_EQ(Shell("bzip2 -1 -k '" + Native("text").string() + "'"), 0);
    const std::string whole = ReadBytes(Native("text.bz2"));
    WriteBytes(Native("cut.bz2"), whole.substr(0, whole.size() * 3 / 4));
  }

  std::set<std::string> NamesIn(const fs::path& folder) const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  std::optional<CScopedSmallMount> m_mount;
};

class FailedOutputTest : public NoPartialOutputTest,
                         public ::testing::WithParamInterface<FailureRow> {};

TEST_P(FailedOutputTest, LeavesTheNameAsItWas) {
  const FailureRow row = GetParam();
  MakeArchives();
  std::string source;
  fs::path folder = m_folder;
  if (row.fault == Fault::kFullDisk) {
    m_mount.emplace(Native("small"), 1 << 20);
    if (!m_mount->Mounted()) GTEST_SKIP() << m_mount->WhyNot();
    folder = Native("small");
    if (row.bCompress) {
      WriteBytes(Native("noise"), RandomBytes(2 << 20, 5));
      source = "noise";
    } else {
      ASSERT_EQ(Shell("head -c 8000000 /dev/zero | bzip2 > '" + Native("zeros.bz2").string() + "'"),
                0);
      source = "zeros.bz2";
    }
  } else {
    source = "cut.bz2";
  }
  const std::set<std::string> before = NamesIn(folder);
  for (bool bTaken : {false, true}) {
    for (unsigned threads : {1u, 4u}) {
      const fs::path out = folder / "out";
      if (bTaken) WriteBytes(out, kOld);
      tool::FileOperation operation;
      operation.bCompress = row.bCompress;
      operation.strTarget = U16(out.string());
      operation.bExplicitTarget = true;
      operation.bKeepPartial = false;
      operation.nThreads = threads;
      tool::EngineFailure failure;
      const std::string at = (bTaken ? "taken, " : "free, ") + std::to_string(threads) + " threads";
      EXPECT_EQ(tool::RunFileOperation(Path(source), operation, {}, failure), VORPA_STEP_2) << at;
      if (bTaken) {
        EXPECT_EQ(ReadBytes(out), kOld) << at;
        fs::remove(out);
      } else {
        EXPECT_FALSE(fs::exists(out)) << at;
      }
      EXPECT_EQ(NamesIn(folder), before) << at;  // no temporary file either
    }
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Rows, FailedOutputTest, ::testing::Values(
    FailureRow{"uncompress_truncated_input", false, Fault::kTruncatedInput},
    FailureRow{"uncompress_onto_a_full_disk", false, Fault::kFullDisk},
    FailureRow{"compress_onto_a_full_disk", true, Fault::kFullDisk}),
    [](const auto& param_info) { return std::string(param_info.param.label); });
// clang-format on

// The exports' rule, which the file job keeps unless told otherwise.
TEST_F(NoPartialOutputTest, KeepingPartialOutputMovesItIntoAFreeName) {
  MakeArchives();
  tool::FileOperation operation;
  operation.bCompress = false;
  operation.strTarget = Path("out");
  operation.bExplicitTarget = true;
  operation.nThreads = 4;
  tool::EngineFailure failure;
  EXPECT_EQ(tool::RunFileOperation(Path("cut.bz2"), operation, {}, failure), VORPA_STEP_2);
  ASSERT_TRUE(fs::exists(Native("out")));
  EXPECT_GT(fs::file_size(Native("out")), 0u);
}

// Runs `work` in a child process; its wait status.
template <typename Work>
int InChild(Work work) {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(work());
  int status = 0;
  ::waitpid(child, &status, 0);
  return status;
}

TEST_F(NoPartialOutputTest, TheFileSizeLimitFailsTheWriteAndLeavesNothing) {
  MakeArchives();
  WriteBytes(Native("noise"), RandomBytes(1 << 20, 9));
  struct Row {
    const char* source;
    bool bCompress;
  };
  for (const Row row : {Row{"noise", true}, Row{"text.bz2", false}}) {
    for (unsigned threads : {1u, 4u}) {
      const int status = InChild([&] {
        const rlimit limit{256 << 10, 256 << 10};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        platform::FailWritesPastTheSizeLimit();
        tool::FileOperation operation;
        operation.bCompress = row.bCompress;
        operation.strTarget = Path("out");
        operation.bExplicitTarget = true;
        operation.bKeepPartial = false;
        operation.nThreads = threads;
        tool::EngineFailure failure;
        const auto result = tool::RunFileOperation(Path(row.source), operation, {}, failure);
        // The write is named as the failure, as a full disk is.
        const bool bNamed = failure.step == tool::EngineFailure::Step::kWriting;
        return static_cast<int>(result) + (bNamed ? 0 : 100);
      });
      const std::string at = std::string(row.source) + " at " + std::to_string(threads);
      ASSERT_TRUE(WIFEXITED(status)) << at << ": killed by signal " << WTERMSIG(status);
      EXPECT_EQ(WEXITSTATUS(status), VORPA_STEP_2) << at;
      EXPECT_FALSE(fs::exists(Native("out"))) << at;
    }
  }
  // The tool itself fails as a write failure, not by the signal (128 + 25).
  const std::string tool = std::string("'") + VORPA_TOOL + "' ";
  const std::string log = Native("log").string();
  const int status =
      Shell("ulimit -f 256; " + tool + "-T 2 compress -o '" + Native("tool.bz2").string() + "' '" +
            Native("noise").string() + "' 2>'" + log + "'");
  EXPECT_EQ(status, 2);
  EXPECT_NE(ReadBytes(log).find("cannot be written: File too large"), std::string::npos)
      << ReadBytes(log);
}

TEST_F(NoPartialOutputTest, AnInterruptRemovesTheTemporaryFile) {
  WriteBytes(Native("noise"), RandomBytes(4 << 20, 3));
  for (bool bTaken : {false, true}) {
    if (bTaken) WriteBytes(Native("out"), kOld);
    const std::set<std::string> before = NamesIn(m_folder);
    const int status = InChild([&] {
      platform::EndOnInterrupt(nullptr);
      tool::FileOperation operation;
      operation.strTarget = Path("out");
      operation.bExplicitTarget = true;
      operation.bKeepPartial = false;
      operation.nThreads = 2;
      // Interrupted while the output is being written; the interrupt's
      // thread ends the process.
      const tool::ProgressFeed feed = [](std::uint64_t done, std::uint64_t) {
        if (done == 0) return;
        ::kill(::getpid(), SIGTERM);
        for (;;) ::pause();
      };
      tool::EngineFailure failure;
      tool::RunFileOperation(Path("noise"), operation, feed, failure);
      return 0;
    });
    ASSERT_TRUE(WIFEXITED(status)) << bTaken;
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM) << bTaken;
    EXPECT_EQ(NamesIn(m_folder), before) << bTaken;
    if (bTaken) {
      EXPECT_EQ(ReadBytes(Native("out")), kOld);
    }
  }
}

}  // namespace
}  // namespace vorpa::test
