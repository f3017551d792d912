// CompressTarBZip end to end: the archive a restore reads back, the package
// it holds, and the files each failing step leaves on disk.
#include <gtest/gtest.h>

#include <ctime>
#include <functional>

#include "notify/notifications.h"
#include "package/tar_archive.h"
#include "pipeline_fixture.h"
#include "platform/file_faults.h"
#include "support/bzip2_reference.h"
#include "support/os_helpers.h"

namespace vorpa::test {
namespace {

// Packs a sample tree through the exported pipeline, restores it and compares file listings, then
// makes single steps fail and checks the result code and what stays on disk. The fixture builds
// the tree and an empty out folder before each test; the usual archive is out/day.pak.bz2.
// Failures come from a table: a row may first set up an obstacle, then runs the backup, and a
// shared test body checks the outcome. The fixture's members are public because the rows' lambdas
// reach them from outside the class.
class BackupTest : public PipelineTest {
 public:
  void SetUp() override {
    PipelineTest::SetUp();
    MakeSampleTree(Native("tree"));
    std::filesystem::create_directory(Native("out"));
  }
  std::u16string Tree() { return Path("tree"); }
  std::u16string Target() { return Path("out/day"); }
  bool Exists(const std::string& name) { return std::filesystem::exists(Native(name)); }
  bool CompleteArchiveAt(const std::string& name) { return IsCompleteBzip2File(Native(name)); }
  using PipelineTest::Backup;
  using PipelineTest::Native;
  using PipelineTest::Path;

  // Held here so that a fault armed by a row's arrange step is still in force when act runs; a
  // local would disarm on return.
  std::unique_ptr<platform::CScopedFileFault> fault;
};

class RoundTripTest : public BackupTest, public ::testing::WithParamInterface<bool> {};

// Reading a file may move its last-access time (relatime), which the package
// records: give every file one that no read moves, so two walks agree.
void PinAccessTimes(const std::filesystem::path& root) {
  // relatime moves an access time that is not later than the last change or is a day old. One an
  // hour ahead is neither, while the modification time lies in the past.
  const std::int64_t later = std::time(nullptr) + 3600;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) SetFileTimes(entry.path(), later, 1'700'000'000);
  }
}

TEST_P(RoundTripTest, RestoredTreeEqualsTheSourceAndTheArchiveHoldsThePackage) {
  const bool bRecurse = GetParam();
  // Must come before the backup: changing the times afterwards would make the archived package and
  // the reference differ.
  PinAccessTimes(Native("tree"));
  ASSERT_EQ(Backup(Tree(), Target(), bRecurse ? 1 : 0), VORPA_OK);
  EXPECT_TRUE(Exists("out/day.pak.bz2"));
  EXPECT_FALSE(Exists("out/day.pak")) << "the package file is deleted";

  // The same walk and save, kept: the archive must decompress to exactly it.
  CTarArchive reference;
  // Uses the same folder and recursion flag as the export got; a difference in either would change
  // the bytes compared below.
  ASSERT_TRUE(reference.AddFolder(Tree() + u"\\", bRecurse, 0));
  ASSERT_TRUE(reference.SaveToFile(Path("reference.pak")));
  const auto unpacked = DecompressWithReference(Native("out/day.pak.bz2"));
  ASSERT_TRUE(unpacked.has_value());
  // Comparing inside EXPECT_TRUE keeps a mismatch from printing both binary contents in the
  // message.
  EXPECT_TRUE(*unpacked == ReadBytes(Native("reference.pak"))) << "the archive holds the package";

  ASSERT_EQ(Restore(Path("out/day.pak.bz2"), Path("restored")), VORPA_STEP_4)
      << "the target folder does not exist yet";
  std::filesystem::create_directory(Native("restored"));
  ASSERT_EQ(Restore(Path("out/day.pak.bz2"), Path("restored")), VORPA_OK);
  // A flat backup holds just the files directly in the tree, so the source is listed with the same
  // flag.
  EXPECT_EQ(ListFiles(Native("restored")), ListFiles(Native("tree"), bRecurse));
  EXPECT_FALSE(std::filesystem::exists(Native("restored/leer"))) << "empty folders leave no trace";
  EXPECT_TRUE(TempFolderIsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Recursion, RoundTripTest, ::testing::Bool(), [](const auto& param_info) {
  return param_info.param ? "recursive" : "flat";
});

TEST_F(BackupTest, OnlyTheLowestByteOfTheRecurseFlagCounts) {
  // 256 is 0x100: nonzero as an integer, but its lowest byte is 0, so the backup is flat and only
  // the top files come back.
  ASSERT_EQ(Backup(Tree(), Target(), 256), VORPA_OK);
  std::filesystem::create_directory(Native("restored"));
  ASSERT_EQ(Restore(Path("out/day.pak.bz2"), Path("restored")), VORPA_OK);
  EXPECT_EQ(ListFiles(Native("restored")), ListFiles(Native("tree"), false));
}

TEST_F(BackupTest, BlanksAroundTheFolderAreTrimmedAndEachFileIsAnnounced) {
  ASSERT_EQ(Backup(u"  " + Tree() + u"\t", Target()), VORPA_OK);
  EXPECT_EQ(listener.OfKind(WM_TAR_FILE_ADDED).size(), ListFiles(Native("tree")).size());
  EXPECT_FALSE(listener.OfKind(WM_BZ_PACK_DONE).empty());
}

TEST_F(BackupTest, NullTargetWritesPakBz2InTheCurrentFolder) {
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(Native("out"));
  // With a null target the name is just the suffix .pak.bz2, a relative path, which is why the
  // current folder decides where it lands.
  const std::int32_t result = CompressTarBZip(ApiPath(Tree()), nullptr, 1);
  // Put back before the checks, because later tests in this process share the current folder.
  std::filesystem::current_path(previous);
  EXPECT_EQ(result, VORPA_OK);
  EXPECT_TRUE(Exists("out/.pak.bz2"));
  EXPECT_FALSE(Exists("out/.pak"));
}

TEST_F(BackupTest, PackingTwiceReplacesTheArchive) {
  ASSERT_EQ(Backup(Tree(), Target()), VORPA_OK);
  // Shrinks the tree, so that a first archive left in place would show as extra files after the
  // restore.
  std::filesystem::remove_all(Native("tree/Bilder"));
  ASSERT_EQ(Backup(Tree(), Target()), VORPA_OK);
  std::filesystem::create_directory(Native("restored"));
  ASSERT_EQ(Restore(Path("out/day.pak.bz2"), Path("restored")), VORPA_OK);
  EXPECT_EQ(ListFiles(Native("restored")), ListFiles(Native("tree")));
}

TEST_F(BackupTest, TargetInsideTheFolderDoesNotPackItself) {
  ASSERT_EQ(Backup(Tree(), Path("tree/self")), VORPA_OK);
  const Listing before = ListFiles(Native("tree"));
  std::filesystem::create_directory(Native("restored"));
  ASSERT_EQ(Restore(Path("tree/self.pak.bz2"), Path("restored")), VORPA_OK);
  EXPECT_FALSE(std::filesystem::exists(Native("restored/self.pak")));
  EXPECT_FALSE(std::filesystem::exists(Native("restored/self.pak.bz2")));
  // The listing was taken after the backup and so counts self.pak.bz2 itself: with n source files
  // it has n + 1 entries, and n are restored.
  EXPECT_EQ(ListFiles(Native("restored")).size(), before.size() - 1);
}

// One row per failing step: the code and exactly the files left behind.
struct FailureRow {
  const char* label;
  std::function<void(BackupTest&)> arrange;
  std::function<std::int32_t(BackupTest&)> act;
  std::int32_t result;
  bool bPackageLeft;  // the intermediate package, under its temporary name
  bool bArchiveLeft;  // a complete archive
};

class BackupFailureTest : public BackupTest, public ::testing::WithParamInterface<FailureRow> {};

TEST_P(BackupFailureTest, ReturnsTheStepsCodeAndLeavesItsFiles) {
  const auto& row = GetParam();
  // A row without an obstacle holds an empty std::function, and calling that would throw.
  if (row.arrange) row.arrange(*this);
  EXPECT_EQ(row.act(*this), row.result);
  EXPECT_FALSE(Exists("out/day.pak")) << "never the package's name";
  EXPECT_EQ(TemporaryFilesBelow(Native("out")).size(), row.bPackageLeft ? 1u : 0u);
  EXPECT_EQ(CompleteArchiveAt("out/day.pak.bz2"), row.bArchiveLeft);
  // A failing step must also close every file it opened.
  EXPECT_EQ(platform::OpenFileCount(), 0);
}

const auto kBackup = [](BackupTest& t) { return t.Backup(t.Tree(), t.Target()); };

// How many writes saving the tree's package takes, found by failing the
// first, the second, ... until a save no longer meets the fault: the write
// after them is the compression's first.
int WritesOfThePackageSave(BackupTest& t) {
  CTarArchive package;
  EXPECT_TRUE(package.AddFolder(t.Tree() + u"\\", true, 0));
  // Each round disarms its probe before the next is armed. If a save takes 3 writes, probes 1 to 3
  // fire, the fourth does not, and 3 is returned.
  for (int n = 1;; ++n) {
    // The probed saves go to probe.pak beside out, not into it, so nothing they leave can upset
    // the count of temporary files in out.
    platform::CScopedFileFault probe(platform::FileOperation::kWrite, n);
    package.SaveToFile(t.Path("probe.pak"));
    if (!probe.HasFired()) return n - 1;
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Rows, BackupFailureTest,
    ::testing::Values(
        FailureRow{"blank_folder", nullptr,
                   [](BackupTest& test) { return test.Backup(u" \t", test.Target()); }, VORPA_EMPTY_PATH,
                   false, false},
        FailureRow{"final_slash_gives_two_separators", nullptr,
                   [](BackupTest& test) { return test.Backup(test.Tree() + u"/", test.Target()); },
                   VORPA_STEP_2, false, false},
        FailureRow{"network_path", nullptr,
                   [](BackupTest& test) { return test.Backup(u"\\\\server\\share", test.Target()); },
                   VORPA_STEP_2, false, false},
        FailureRow{"save_into_missing_folder", nullptr,
                   [](BackupTest& test) { return test.Backup(test.Tree(), test.Path("missing/day")); },
                   VORPA_STEP_3, false, false},
        FailureRow{"compression_target_is_a_folder",
                   [](BackupTest& test) { std::filesystem::create_directory(test.Native("out/day.pak.bz2")); },
                   kBackup, VORPA_STEP_4, false, false},
        FailureRow{"disk_full_at_the_first_write_of_the_compression",
                   [](BackupTest& test) {
                     // The counting is over, its probes gone, before this fault is constructed. If
                     // the package takes 3 writes, the fault strikes the 4th, the compression's
                     // first; the package must then be gone as well as the archive.
                     test.fault = std::make_unique<platform::CScopedFileFault>(
                         platform::FileOperation::kWrite, WritesOfThePackageSave(test) + 1);
                   },
                   kBackup, VORPA_STEP_4, false, false},
        FailureRow{"package_cannot_be_deleted",
                   [](BackupTest& test) {
                     // The run's first removal is that of the packed package, after the archive is
                     // complete, so both files stay.
                     test.fault = std::make_unique<platform::CScopedFileFault>(
                         platform::FileOperation::kRemove, 1);
                   },
                   kBackup, VORPA_STEP_5, true, true}),
    [](const auto& param_info) { return std::string(param_info.param.label); });
// clang-format on

}  // namespace
}  // namespace vorpa::test
