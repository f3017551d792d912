// Every file operation of a backup and a restore fails in turn, the first,
// the second, and so on until the pipeline no longer meets the fault: each
// time the result names a step, every handle is closed, and what is left on
// disk is what that step leaves.
#include <gtest/gtest.h>

#include "pipeline_fixture.h"
#include "platform/file_faults.h"
#include "support/bzip2_reference.h"

namespace vorpa::test {
namespace {

using platform::FileOperation;

class PipelineFaultTest : public PipelineTest, public ::testing::WithParamInterface<FileOperation> {
 protected:
  void SetUp() override {
    PipelineTest::SetUp();
    std::filesystem::create_directories(Native("tree/sub"));
    WriteBytes(Native("tree/a.txt"), SampleText(50'000));
    WriteBytes(Native("tree/sub/b.png"), SampleText(3'000));
    WriteBytes(Native("tree/sub/empty"), "");
  }
  bool Exists(const std::string& name) { return std::filesystem::exists(Native(name)); }
  bool ArchiveIsComplete() { return IsCompleteBzip2File(Native("day.pak.bz2")); }
  void Clean() {
    std::filesystem::remove(Native("day.pak"));
    std::filesystem::remove(Native("day.pak.bz2"));
    std::filesystem::remove_all(Native("target"));
    std::filesystem::create_directory(Native("target"));
    std::filesystem::remove_all(Native("tmp"));
    std::filesystem::create_directory(Native("tmp"));
  }
  static constexpr int kMaximumRuns = 400;
};

TEST_P(PipelineFaultTest, BackupFailsAtTheStepOfTheFault) {
  int n = 1;
  for (; n < kMaximumRuns; ++n) {
    Clean();
    platform::CScopedFileFault fault(GetParam(), n);
    const std::int32_t result = Backup(Path("tree"), Path("day"));
    ASSERT_EQ(platform::OpenFileCount(), 0) << "fault " << n;
    if (!fault.HasFired()) {
      EXPECT_EQ(result, VORPA_OK);
      EXPECT_TRUE(ArchiveIsComplete());
      EXPECT_FALSE(Exists("day.pak"));
      break;
    }
    SCOPED_TRACE("fault " + std::to_string(n) + ", result " + std::to_string(result));
    switch (result) {
      case VORPA_STEP_2: EXPECT_FALSE(Exists("day.pak")); [[fallthrough]];
      case VORPA_STEP_3: EXPECT_FALSE(Exists("day.pak.bz2")); break;
      case VORPA_STEP_4: EXPECT_TRUE(Exists("day.pak")); break;
      case VORPA_STEP_5:
        EXPECT_TRUE(Exists("day.pak"));
        EXPECT_TRUE(ArchiveIsComplete());
        break;
      default: ADD_FAILURE() << "not a step of the backup";
    }
  }
  EXPECT_LT(n, kMaximumRuns);
}

TEST_P(PipelineFaultTest, RestoreFailsAtTheStepOfTheFault) {
  ASSERT_EQ(Backup(Path("tree"), Path("day")), VORPA_OK);
  const Listing expected = ListFiles(Native("tree"));
  int n = 1;
  for (; n < kMaximumRuns; ++n) {
    std::filesystem::remove_all(Native("target"));
    std::filesystem::create_directory(Native("target"));
    std::filesystem::remove_all(Native("tmp"));
    std::filesystem::create_directory(Native("tmp"));
    beeps = 0;
    platform::CScopedFileFault fault(GetParam(), n);
    const std::int32_t result = Restore(Path("day.pak.bz2"), Path("target"));
    ASSERT_EQ(platform::OpenFileCount(), 0) << "fault " << n;
    if (!fault.HasFired()) {
      EXPECT_EQ(result, VORPA_OK);
      EXPECT_EQ(ListFiles(Native("target")), expected);
      EXPECT_TRUE(TempFolderIsEmpty());
      break;
    }
    SCOPED_TRACE("fault " + std::to_string(n) + ", result " + std::to_string(result));
    switch (result) {
      case VORPA_STEP_2:
        EXPECT_TRUE(std::filesystem::is_empty(Native("target")));
        if (GetParam() != FileOperation::kRemove) {
          EXPECT_TRUE(TempFolderIsEmpty());
        }
        break;
      case VORPA_STEP_3:
        EXPECT_TRUE(std::filesystem::is_empty(Native("target")));
        EXPECT_TRUE(TempFolderIsEmpty());
        break;
      case VORPA_STEP_4: {
        EXPECT_EQ(beeps, 1) << "one entry failed";
        // The others are whole; the failed one may have left what it wrote,
        // all of it when only its flush or close failed.
        const Listing restored = ListFiles(Native("target"));
        std::size_t whole = 0;
        for (const auto& [path, contents] : restored) {
          whole += expected.count(path) && expected.at(path) == contents;
        }
        EXPECT_GE(whole + 1, expected.size());
        break;
      }
      case VORPA_OK:
        // Faults the restore passes over: the temporary package's removal,
        // and an image whose copy on disk cannot be looked at.
        EXPECT_TRUE(GetParam() == FileOperation::kRemove || GetParam() == FileOperation::kOpen);
        EXPECT_EQ(ListFiles(Native("target")), expected);
        break;
      default: ADD_FAILURE() << "not a step of the restore";
    }
  }
  EXPECT_LT(n, kMaximumRuns);
}

std::string OperationName(const ::testing::TestParamInfo<FileOperation>& info) {
  static const char* const kNames[] = {"open", "read", "write", "flush", "close", "remove"};
  return kNames[static_cast<int>(info.param)];
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Operations, PipelineFaultTest,
                         ::testing::Values(FileOperation::kOpen, FileOperation::kRead,
                                           FileOperation::kWrite, FileOperation::kFlush,
                                           FileOperation::kClose, FileOperation::kRemove),
                         OperationName);
// clang-format on

}  // namespace
}  // namespace vorpa::test
