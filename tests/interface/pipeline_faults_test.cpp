// Every file operation of a backup and a restore fails in turn, the first,
// the second, and so on until the pipeline no longer meets the fault: each
// time the result names a step, every handle is closed, no temporary file is
// left in any folder, and what existed before is as it was: the previous
// archive byte for byte, a user's own file named like the package, each
// file of the target wholly old or wholly new.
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
  void CleanTemporaryFolder() {
    std::filesystem::remove_all(Native("tmp"));
    std::filesystem::create_directory(Native("tmp"));
  }
  // Only the intermediate package after a failed removal (result 5).
  void ExpectNoTemporaryFileLeft(std::int32_t result) {
    const auto left = TemporaryFilesBelow(m_folder);
    EXPECT_EQ(left.size(), result == VORPA_STEP_5 ? 1u : 0u) << (left.empty() ? "" : left[0]);
    for (const auto& path : left) std::filesystem::remove(path);
    EXPECT_TRUE(TempFolderIsEmpty());
  }
  static constexpr int kMaximumRuns = 400;
};

TEST_P(PipelineFaultTest, BackupFailsAtTheStepOfTheFaultAndKeepsThePreviousArchive) {
  WriteBytes(Native("old/x.txt"), "an older tree");
  ASSERT_EQ(Backup(Path("old"), Path("day")), VORPA_OK);
  const std::string previous = ReadBytes(Native("day.pak.bz2"));
  WriteBytes(Native("day.pak"), "a user's own file");
  int n = 1;
  for (; n < kMaximumRuns; ++n) {
    WriteBytes(Native("day.pak.bz2"), previous);
    CleanTemporaryFolder();
    platform::CScopedFileFault fault(GetParam(), n);
    const std::int32_t result = Backup(Path("tree"), Path("day"));
    ASSERT_EQ(platform::OpenFileCount(), 0) << "fault " << n;
    SCOPED_TRACE("fault " + std::to_string(n) + ", result " + std::to_string(result));
    EXPECT_EQ(ReadBytes(Native("day.pak")), "a user's own file") << "never the package's name";
    ExpectNoTemporaryFileLeft(result);
    if (!fault.HasFired()) {
      EXPECT_EQ(result, VORPA_OK);
      EXPECT_TRUE(ArchiveIsComplete());
      EXPECT_NE(ReadBytes(Native("day.pak.bz2")), previous);
      break;
    }
    switch (result) {
      case VORPA_STEP_2:
      case VORPA_STEP_3:
      case VORPA_STEP_4:
        EXPECT_TRUE(ReadBytes(Native("day.pak.bz2")) == previous) << "the previous archive stays";
        break;
      case VORPA_STEP_5:
        EXPECT_TRUE(ArchiveIsComplete());
        EXPECT_NE(ReadBytes(Native("day.pak.bz2")), previous);
        break;
      default: ADD_FAILURE() << "not a step of the backup";
    }
  }
  EXPECT_LT(n, kMaximumRuns);
}

TEST_P(PipelineFaultTest, RestoreFailsAtTheStepOfTheFaultAndLeavesEachFileOldOrNew) {
  ASSERT_EQ(Backup(Path("tree"), Path("day")), VORPA_OK);
  const Listing fresh = ListFiles(Native("tree"));
  // The files as an earlier restore left them, each of another size than
  // now (so the image is written too), and one the archive does not hold.
  Listing old;
  for (const auto& [path, contents] : fresh) old[path] = "old " + path;
  old["mine.txt"] = "not in the archive";
  int n = 1;
  for (; n < kMaximumRuns; ++n) {
    std::filesystem::remove_all(Native("target"));
    std::filesystem::create_directories(Native("target/sub"));
    for (const auto& [path, contents] : old) WriteBytes(Native("target/" + path), contents);
    CleanTemporaryFolder();
    beeps = 0;
    platform::CScopedFileFault fault(GetParam(), n);
    const std::int32_t result = Restore(Path("day.pak.bz2"), Path("target"));
    ASSERT_EQ(platform::OpenFileCount(), 0) << "fault " << n;
    SCOPED_TRACE("fault " + std::to_string(n) + ", result " + std::to_string(result));
    ExpectNoTemporaryFileLeft(result);
    const Listing now = ListFiles(Native("target"));
    ASSERT_EQ(now.size(), old.size()) << "no file more, none less";
    EXPECT_EQ(now.at("mine.txt"), old.at("mine.txt"));
    std::size_t renewed = 0;
    for (const auto& [path, contents] : fresh) {
      EXPECT_TRUE(now.at(path) == contents || now.at(path) == old.at(path)) << path;
      renewed += now.at(path) == contents;
    }
    if (!fault.HasFired()) {
      EXPECT_EQ(result, VORPA_OK);
      EXPECT_EQ(renewed, fresh.size());
      break;
    }
    switch (result) {
      case VORPA_STEP_2:
      case VORPA_STEP_3: EXPECT_EQ(renewed, 0u); break;
      case VORPA_STEP_4:
        EXPECT_EQ(beeps, 1) << "one entry failed";
        EXPECT_EQ(renewed + 1, fresh.size()) << "the failed one kept its old file";
        break;
      case VORPA_OK:
        // A fault the restore passes over: the temporary package's removal.
        EXPECT_EQ(GetParam(), FileOperation::kRemove);
        EXPECT_EQ(renewed, fresh.size());
        break;
      default: ADD_FAILURE() << "not a step of the restore";
    }
  }
  EXPECT_LT(n, kMaximumRuns);
}

std::string OperationName(const ::testing::TestParamInfo<FileOperation>& info) {
  static const char* const kNames[] = {"open",  "read",   "write", "flush",
                                       "close", "remove", "rename"};
  return kNames[static_cast<int>(info.param)];
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Operations, PipelineFaultTest,
                         ::testing::Values(FileOperation::kOpen, FileOperation::kRead,
                                           FileOperation::kWrite, FileOperation::kFlush,
                                           FileOperation::kClose, FileOperation::kRemove,
                                           FileOperation::kRename),
                         OperationName);
// clang-format on

}  // namespace
}  // namespace vorpa::test
