// Capturing one file: through one handle opened without following a link
// or waiting for a pipe, the size limit, the times, and the sharing rule
// that keeps writers out.
#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "package/package_time.h"
#include "package/tar_entry.h"
#include "platform/beneath_folders.h"
#include "platform/file.h"
#include "support/scratch_folder.h"

namespace vorpa::test {
namespace {

using platform::CFile;
using platform::ShareMode;

class CaptureTest : public ScratchTest {};

// Sets last-write and last-access time, in seconds since 1970.
void SetTimes(const std::filesystem::path& path, std::int64_t modified, std::int64_t accessed) {
  timespec times[2] = {{static_cast<time_t>(accessed), 0}, {static_cast<time_t>(modified), 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST_F(CaptureTest, RecordsNameFolderSizeTimesAndContents) {
  WriteBytes(Native("data.bin"), std::string("a\0b", 3));
  SetTimes(Native("data.bin"), 1256722200, 1256724000);
  CTarEntry entry;
  ASSERT_TRUE(entry.Capture(Path("data.bin"), u"sub\\deeper\\"));
  EXPECT_EQ(entry.GetName(), u"data.bin");
  EXPECT_EQ(entry.GetFolder(), u"sub\\deeper\\");
  EXPECT_EQ(entry.GetSize(), 3);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(entry.GetData()), 3), std::string("a\0b", 3));
  EXPECT_EQ(entry.GetTimeModified(), 1256722200);
  EXPECT_EQ(entry.GetTimeAccessed(), 1256724000);
  struct statx info {};
  ASSERT_EQ(::statx(AT_FDCWD, Native("data.bin").c_str(), 0, STATX_BTIME, &info), 0);
  if (info.stx_mask & STATX_BTIME) {
    EXPECT_EQ(entry.GetTimeCreated(), info.stx_btime.tv_sec);
  }
}

TEST_F(CaptureTest, AnEmptyFileHasAZeroByteBuffer) {
  WriteBytes(Native("empty"), "");
  CTarEntry entry;
  ASSERT_TRUE(entry.Capture(Path("empty"), u""));
  EXPECT_EQ(entry.GetSize(), 0);
  EXPECT_NE(entry.GetData(), nullptr);
}

TEST_F(CaptureTest, FailsWithoutContentsForWhatCannotBeRead) {
  std::filesystem::create_directory(Native("folder"));
  CTarEntry entry;
  EXPECT_FALSE(entry.Capture(Path("missing"), u""));
  EXPECT_FALSE(entry.Capture(Path("folder"), u""));
  EXPECT_EQ(entry.GetData(), nullptr);
}

// A link is no file of the folder, whatever it leads to, and a pipe has no
// contents: both fail at once, and CaptureBeneath tells them from a file
// that cannot be read.
TEST_F(CaptureTest, NeverFollowsALinkNorWaitsForAPipe) {
  WriteBytes(Native("secret"), "secret");
  std::filesystem::create_symlink(Native("secret"), Native("link"));
  ASSERT_EQ(::mkfifo(Native("pipe").c_str(), 0600), 0);
  platform::CBeneathFolders folder(Path(""));
  for (const char* name : {"link", "pipe"}) {
    CTarEntry entry;
    EXPECT_FALSE(entry.Capture(Path(name), u"")) << name;
    EXPECT_EQ(entry.GetData(), nullptr);
    EXPECT_EQ(entry.CaptureBeneath(folder, U16(name), u""), CTarEntry::CaptureResult::kNoFile)
        << name;
  }
  CTarEntry entry;
  EXPECT_EQ(entry.CaptureBeneath(folder, u"missing", u""), CTarEntry::CaptureResult::kFailed);
  EXPECT_EQ(entry.CaptureBeneath(folder, u"secret", u"f\\"), CTarEntry::CaptureResult::kCaptured);
  EXPECT_EQ(entry.GetFolder(), u"f\\");
}

TEST_F(CaptureTest, RefusesTwoGibibytesWithoutReadingThem) {
  std::filesystem::resize_file((WriteBytes(Native("big"), ""), Native("big")),
                               CTarEntry::kSizeLimit);  // sparse: costs no disk
  CTarEntry entry;
  EXPECT_FALSE(entry.Capture(Path("big"), u""));
  EXPECT_EQ(entry.GetData(), nullptr);
}

struct HolderCase {
  const char* name;
  bool bWriter;
  ShareMode share;
  bool bCaptured;
};

void PrintTo(const HolderCase& c, std::ostream* out) { *out << c.name; }

class CaptureSharingTest : public CaptureTest, public ::testing::WithParamInterface<HolderCase> {};

TEST_P(CaptureSharingTest, WritersAreKeptOut) {
  const auto& [name, bWriter, share, bCaptured] = GetParam();
  WriteBytes(Native("held"), "contents");
  CFile holder;
  ASSERT_TRUE(bWriter ? holder.CreateForWriting(Path("held"), share)
                      : holder.OpenForReading(Path("held"), share));
  if (bWriter) holder.Write("contents", 8);
  CTarEntry entry;
  EXPECT_EQ(entry.Capture(Path("held"), u""), bCaptured);
  EXPECT_EQ(entry.GetData() != nullptr, bCaptured);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Holders, CaptureSharingTest,
    ::testing::Values(HolderCase{"WriterSharingAll", true, ShareMode::kReadWrite, false},
                      HolderCase{"WriterSharingNothing", true, ShareMode::kNone, false},
                      HolderCase{"ReaderSharingNothing", false, ShareMode::kNone, false},
                      HolderCase{"ReaderSharingReads", false, ShareMode::kRead, true},
                      HolderCase{"ReaderSharingAll", false, ShareMode::kReadWrite, true}),
    [](const auto& param_info) { return std::string(param_info.param.name); });
// clang-format on

TEST_F(CaptureTest, TimesOutsideThirtyTwoBitsBecomeMinusOne) {
  WriteBytes(Native("old"), "x");
  SetTimes(Native("old"), -86400, std::int64_t{1} << 33);  // 1969 and 2242
  CTarEntry entry;
  ASSERT_TRUE(entry.Capture(Path("old"), u""));
  EXPECT_EQ(entry.GetTimeModified(), -1);
  EXPECT_EQ(entry.GetTimeAccessed(), -1);
}

TEST_F(CaptureTest, ALastAccessAtZeroTakesTheLastWriteTime) {
  WriteBytes(Native("epoch"), "x");
  SetTimes(Native("epoch"), 1256722200, 0);
  CTarEntry entry;
  ASSERT_TRUE(entry.Capture(Path("epoch"), u""));
  EXPECT_EQ(entry.GetTimeAccessed(), 1256722200);
}

TEST(PackageTimeTest, UnreportedTimesTakeTheLastWriteTime) {
  platform::FileStatus status;
  status.nLastWriteTime = 1256722200;
  EXPECT_EQ(TimesOf(status).created, 1256722200);  // a file system without creation times
  EXPECT_EQ(TimesOf(status).accessed, 1256722200);
  status.nCreationTime = 1256720400;
  status.nLastAccessTime = 1256724000;
  EXPECT_EQ(TimesOf(status).created, 1256720400);
  EXPECT_EQ(TimesOf(status).accessed, 1256724000);
}

TEST(PackageTimeTest, ThirtyTwoBitRange) {
  EXPECT_EQ(ToPackageTime(0), 0);
  EXPECT_EQ(ToPackageTime(2147483647), 2147483647);
  EXPECT_EQ(ToPackageTime(2147483648), -1);
  EXPECT_EQ(ToPackageTime(-1), -1);
}

TEST(TarEntryTest, ANewEntryIsEmptyAndStampedNow) {
  const PackageTime before = CurrentPackageTime();
  CTarEntry entry;
  EXPECT_TRUE(entry.GetName().empty());
  EXPECT_TRUE(entry.GetFolder().empty());
  EXPECT_EQ(entry.GetSize(), 0);
  EXPECT_EQ(entry.GetData(), nullptr);
  EXPECT_GE(entry.GetTimeCreated(), before);
  EXPECT_EQ(entry.GetTimeCreated(), entry.GetTimeModified());
  EXPECT_EQ(entry.GetTimeCreated(), entry.GetTimeAccessed());
}

}  // namespace
}  // namespace vorpa::test
