// The exports on a disk that really fills up (a small tmpfs, mounted as
// root; skipped otherwise): what stood there before stays byte for byte,
// the result names the failing step, and no temporary file is left.
#include <gtest/gtest.h>

#include <optional>

#include "pipeline_fixture.h"
#include "support/posix/small_mount.h"

namespace vorpa::test {
namespace {

namespace fs = std::filesystem;

// Runs restore, backup, compression and decompression against a small tmpfs until it is full, and
// checks that older files there keep their contents. A test calls MountSmall and skips when that
// fails, then puts old files on the mount and starts an operation whose output cannot fit. The
// fixture owns the mount and releases it before the scratch folder is removed. ExpectNothingLeft
// closes each test by looking for temporary files.
constexpr std::size_t kKiB = 1024;

class FullDiskTest : public PipelineTest {
 protected:
  void TearDown() override {
    m_mount.reset();  // before the scratch folder goes
    PipelineTest::TearDown();
  }
  // Mounts a tmpfs of `bytes` at "small"; false (with the reason in
  // WhyNot) where that cannot be done here.
  bool MountSmall(std::size_t bytes) {
    // The fixture owns the mount, so it lasts until TearDown even when a test returns early.
    m_mount.emplace(Native("small"), bytes);
    return m_mount->Mounted();
  }
  // Valid only after MountSmall, which fills the optional read here.
  std::string WhyNot() const { return m_mount->WhyNot(); }
  void ExpectNothingLeft() {
    EXPECT_TRUE(TemporaryFilesBelow(Native("small")).empty());
    EXPECT_TRUE(TemporaryFilesBelow(m_folder).empty());
    EXPECT_TRUE(TempFolderIsEmpty());
  }

 private:
  std::optional<CScopedSmallMount> m_mount;
};

TEST_F(FullDiskTest, ARestoreThatFillsTheDiskKeepsEveryOldFileItCouldNotReplace) {
  fs::create_directory(Native("tree"));
  for (int i = 0; i < 20; ++i) {
    // Twenty files of 60 KiB come to 1200 KiB, more than the 1024 KiB mounted below; adding i
    // gives each its own size, so contents swapped between files would show.
    WriteBytes(Native("tree/f" + std::to_string(i)), SampleText(60 * kKiB + i));
  }
  // The archive lies outside the mount and takes no space from it.
  ASSERT_EQ(Backup(Path("tree"), Path("day")), VORPA_OK);
  if (!MountSmall(1024 * kKiB)) GTEST_SKIP() << WhyNot();
  const auto old = [](int i) { return "old " + std::to_string(i); };
  for (int i = 0; i < 20; ++i) WriteBytes(Native("small/f" + std::to_string(i)), old(i));

  EXPECT_EQ(Restore(Path("day.pak.bz2"), Path("small")), VORPA_STEP_4);
  int kept = 0;
  for (int i = 0; i < 20; ++i) {
    const std::string now = ReadBytes(Native("small/f" + std::to_string(i)));
    const bool bOld = now == old(i);
    // A file must be wholly old or wholly new; a truncated or half-written one matches neither.
    EXPECT_TRUE(bOld || now == ReadBytes(Native("tree/f" + std::to_string(i)))) << i;
    kept += bOld;
  }
  EXPECT_GT(kept, 0) << "the disk was never full";
  EXPECT_EQ(ListFiles(Native("small")).size(), 20u);
  ExpectNothingLeft();
}

struct FullBackupRow {
  const char* label;
  std::size_t diskBytes;  // the tree is 1 MiB that does not compress
  std::int32_t result;
};

class FullDiskBackupTest : public FullDiskTest,
                           public ::testing::WithParamInterface<FullBackupRow> {};

TEST_P(FullDiskBackupTest, KeepsThePreviousArchiveByteForByte) {
  fs::create_directories(Native("tree"));
  WriteBytes(Native("tree/a.bin"), RandomBytes(512 * kKiB, 1));
  WriteBytes(Native("tree/b.bin"), RandomBytes(512 * kKiB, 2));
  fs::create_directories(Native("old"));
  WriteBytes(Native("old/x.txt"), "an older tree");
  if (!MountSmall(GetParam().diskBytes)) GTEST_SKIP() << WhyNot();
  // This small archive fits on either disk and is the one that must survive.
  ASSERT_EQ(Backup(Path("old"), Path("small/day")), VORPA_OK);
  const std::string previous = ReadBytes(Native("small/day.pak.bz2"));

  // At 512 KiB the package of over 1024 KiB cannot be saved. At 1536 KiB it fits, but leaves under
  // 512 KiB for an archive of about 1 MiB.
  EXPECT_EQ(Backup(Path("tree"), Path("small/day")), GetParam().result);
  EXPECT_TRUE(ReadBytes(Native("small/day.pak.bz2")) == previous);
  EXPECT_EQ(ListFiles(Native("small")).size(), 1u);
  ExpectNothingLeft();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Rows, FullDiskBackupTest,
    ::testing::Values(FullBackupRow{"package_does_not_fit", 512 * kKiB, VORPA_STEP_3},
                      FullBackupRow{"archive_does_not_fit", 1536 * kKiB, VORPA_STEP_4}),
    [](const auto& param_info) { return std::string(param_info.param.label); });
// clang-format on

TEST_F(FullDiskTest, ACompressionThatFillsTheDiskKeepsTheOldArchive) {
  if (!MountSmall(1024 * kKiB)) GTEST_SKIP() << WhyNot();
  // Random data does not shrink: beside the 600 KiB source at most 424 KiB is free, so the archive
  // cannot fit.
  const std::string source = RandomBytes(600 * kKiB, 3);
  WriteBytes(Native("small/a"), source);
  WriteBytes(Native("small/a.bz2"), "an older archive");
  EXPECT_EQ(CompressFile(ApiPath(Path("small/a"))), VORPA_STEP_2);
  EXPECT_EQ(ReadBytes(Native("small/a.bz2")), "an older archive");
  EXPECT_TRUE(ReadBytes(Native("small/a")) == source);
  EXPECT_EQ(ListFiles(Native("small")).size(), 2u);
  ExpectNothingLeft();
}

TEST_F(FullDiskTest, ADecompressionThatFillsTheDiskKeepsTheOldFile) {
  // Zeros compress to very little, so the archive fits the mount easily, while the 4096 KiB it
  // expands to are four times the mount's size.
  WriteBytes(Native("b"), std::string(4096 * kKiB, '\0'));
  ASSERT_EQ(CompressFile(ApiPath(Path("b"))), VORPA_OK);
  if (!MountSmall(1024 * kKiB)) GTEST_SKIP() << WhyNot();
  fs::copy_file(Native("b.bz2"), Native("small/b.bz2"));
  WriteBytes(Native("small/b"), "kept");
  EXPECT_EQ(UncompressFile(ApiPath(Path("small/b.bz2"))), VORPA_STEP_2);
  EXPECT_EQ(ReadBytes(Native("small/b")), "kept");
  EXPECT_EQ(ListFiles(Native("small")).size(), 2u);
  ExpectNothingLeft();
}

}  // namespace
}  // namespace vorpa::test
