// Files: the sharing rules the codec and the package rely on, emulated on
// POSIX, and the failures that are raised rather than returned.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/file.h"
#include "support/scratch_folder.h"

namespace vorpa::platform {
namespace {

using test::ReadBytes;
using test::WriteBytes;

// Runs CFile against real files in a scratch folder. A table first pairs two handles on one path
// and checks whether the second may open; later tests cover a claim given up on close, one held by
// a forked process, a write read back, and failures. Files are planted through Native names and
// opened through Path, the UTF-16 spelling CFile takes. A refused open comes back as false, while
// a refused write throws CFileException.
class FileSharingTest : public test::ScratchTest {};

struct ShareCase {
  const char* label;
  bool bFirstWrites;
  ShareMode firstShare;
  bool bSecondWrites;
  ShareMode secondShare;
  bool bSecondOpens;
};

// FileSharingTest already brings the gtest fixture, so only WithParamInterface is added;
// TestWithParam would bring in a second ::testing::Test base.
class ShareTableTest : public FileSharingTest, public ::testing::WithParamInterface<ShareCase> {};

// The second handle's own access counts as much as its share mode: in the last table row a reader
// that denies writers is refused because a writer is already open.
bool OpenAs(CFile& file, const std::u16string& path, bool bWrites, ShareMode share) {
  return bWrites ? file.CreateForWriting(path, share) : file.OpenForReading(path, share);
}

TEST_P(ShareTableTest, SecondHandleOpensOnlyWhereBothAllowIt) {
  const auto& c = GetParam();
  WriteBytes(Native("f"), "contents");
  CFile first, second;
  ASSERT_TRUE(OpenAs(first, Path("f"), c.bFirstWrites, c.firstShare));
  EXPECT_EQ(OpenAs(second, Path("f"), c.bSecondWrites, c.secondShare), c.bSecondOpens);
  // Checked only where the first handle reads, since a first writer has already emptied the file.
  // In the row reader_denying_writes_vs_writer the refused writer must leave "contents" whole, so
  // the refusal has to come before any truncation.
  if (!c.bSecondOpens && !c.bFirstWrites) {
    EXPECT_EQ(ReadBytes(Native("f")), "contents");
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, ShareTableTest,
    ::testing::Values(
        // The codec's source keeps writers out: its own target must not open.
        ShareCase{"reader_denying_writes_vs_writer", false, ShareMode::kRead, true,
                  ShareMode::kReadWrite, false},
        ShareCase{"reader_vs_reader", false, ShareMode::kRead, false, ShareMode::kRead, true},
        ShareCase{"shared_reader_vs_writer", false, ShareMode::kReadWrite, true,
                  ShareMode::kReadWrite, true},
        ShareCase{"exclusive_writer_vs_reader", true, ShareMode::kNone, false,
                  ShareMode::kReadWrite, false},
        ShareCase{"exclusive_reader_vs_reader", false, ShareMode::kNone, false, ShareMode::kRead,
                  false},
        ShareCase{"writer_vs_reader_denying_writes", true, ShareMode::kReadWrite, false,
                  ShareMode::kRead, false}),
    [](const auto& param_info) { return std::string(param_info.param.label); });
// clang-format on

TEST_F(FileSharingTest, ClosingReleasesTheClaim) {
  WriteBytes(Native("f"), "x");
  {
    CFile reader;
    ASSERT_TRUE(reader.OpenForReading(Path("f"), ShareMode::kRead));
    // Closed while the object is still alive, so Close itself has a claim to release before the
    // destructor runs.
    reader.Close();
  }
  CFile writer;
  EXPECT_TRUE(writer.CreateForWriting(Path("f"), ShareMode::kReadWrite));
}

// The claim has to hold between processes, not just between handles of one process. The child
// opens the file, reports through the pipe and then pauses, so its handle stays open until the
// parent kills it.
TEST_F(FileSharingTest, ReaderInAnotherProcessKeepsOurWriterOut) {
  WriteBytes(Native("f"), "kept");
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    CFile reader;
    const char ok = reader.OpenForReading(Path("f"), ShareMode::kRead) ? 'y' : 'n';
    (void)!::write(ready[1], &ok, 1);
    ::pause();
    ::_exit(0);
  }
  char ok = 0;
  // Blocks until the child has tried its open; without this wait the parent could create its
  // writer before the claim exists.
  ASSERT_EQ(::read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, 'y');
  CFile writer;
  EXPECT_FALSE(writer.CreateForWriting(Path("f"), ShareMode::kReadWrite));
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  EXPECT_EQ(ReadBytes(Native("f")), "kept");
}

TEST_F(FileSharingTest, CreateReplacesAndReadReturnsWhatWasWritten) {
  // 25 bytes, longer than the 3 written next, so a file that was overwritten but not truncated
  // would show in the length.
  WriteBytes(Native("f"), "a much longer old content");
  CFile writer;
  ASSERT_TRUE(writer.CreateForWriting(Path("f"), ShareMode::kReadWrite));
  writer.Write("new", 3);
  // An empty write must neither raise nor add bytes; the length below is still 3.
  writer.Write("", 0);
  writer.Flush();
  writer.Close();

  CFile reader;
  ASSERT_TRUE(reader.OpenForReading(Path("f"), ShareMode::kRead));
  EXPECT_EQ(reader.GetLength(), 3u);
  char buffer[8] = {};
  EXPECT_EQ(reader.Read(buffer, sizeof buffer), 3u);
  EXPECT_EQ(std::string(buffer, 3), "new");
  // At the end of the file Read returns 0 instead of raising.
  EXPECT_EQ(reader.Read(buffer, sizeof buffer), 0u);
  EXPECT_EQ(reader.GetFileName(), u"f");
  EXPECT_EQ(reader.GetFilePath().back(), u'f');
  // The path comes back with backslashes on POSIX too, so callers can split it one way.
  EXPECT_EQ(reader.GetFilePath().front(), u'\\');
}

TEST_F(FileSharingTest, OpeningFailuresAreResults) {
  std::filesystem::create_directory(Native("folder"));
  CFile file;
  EXPECT_FALSE(file.OpenForReading(Path("missing"), ShareMode::kRead));
  EXPECT_EQ(file.LastOpenError(), ENOENT);
  EXPECT_FALSE(file.OpenForReading(Path("folder"), ShareMode::kRead));
  EXPECT_FALSE(file.CreateForWriting(Path("folder"), ShareMode::kReadWrite));
  EXPECT_FALSE(file.CreateForWriting(Path("no/such/folder/f"), ShareMode::kReadWrite));
  // A lone high surrogate has no UTF-8 form, so there is no POSIX name to open and the call fails
  // like the others.
  EXPECT_FALSE(file.OpenForReading(std::u16string(1, char16_t(0xD800)), ShareMode::kRead));
  // One object went through every refusal above, and none of them may leave it holding a handle.
  EXPECT_FALSE(file.IsOpen());
}

TEST_F(FileSharingTest, BackslashesAreSeparators) {
  std::filesystem::create_directory(Native("sub"));
  WriteBytes(Native("sub/f"), "x");
  std::u16string path = Path("sub") + u"\\f";
  CFile file;
  EXPECT_TRUE(file.OpenForReading(path, ShareMode::kRead));
}

TEST_F(FileSharingTest, AFullDeviceRaisesOnWrite) {
  // On Linux /dev/full can be opened but refuses writes with ENOSPC; the link gives it a name
  // inside the scratch folder.
  std::filesystem::create_symlink("/dev/full", Native("full"));
  CFile file;
  ASSERT_TRUE(file.CreateForWriting(Path("full"), ShareMode::kReadWrite));
  try {
    file.Write("x", 1);
    FAIL() << "a write the device refuses must raise";
  } catch (const CFileException& e) {
    EXPECT_EQ(e.OsError(), ENOSPC);
  }
}

}  // namespace
}  // namespace vorpa::platform
