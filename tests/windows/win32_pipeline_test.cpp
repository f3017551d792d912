// The pipelines where Windows legitimately differs from POSIX: share modes
// the OS enforces against handles outside the library, a colon that is path
// syntax in entry names, and UNC folder paths.
#include <windows.h>

#include <gtest/gtest.h>

#include "interface/pipeline_fixture.h"
#include "notify/notifications.h"
#include "platform/file_faults.h"

namespace vorpa::test {
namespace {

class PipelineOnWindowsTest : public PipelineTest {
 protected:
  void SetUp() override {
    PipelineTest::SetUp();
    std::filesystem::create_directory(Native("target"));
  }
  std::int32_t RestoreInto(const std::u16string& archive) {
    return Restore(archive, Path("target"));
  }
};

// A handle of another program: CreateFileW itself, not the library's CFile.
class CForeignHolder {
 public:
  explicit CForeignHolder(const std::filesystem::path& file)
      : m_hFile(::CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)) {}
  ~CForeignHolder() { Close(); }
  CForeignHolder(const CForeignHolder&) = delete;
  CForeignHolder& operator=(const CForeignHolder&) = delete;
  bool IsOpen() const { return m_hFile != INVALID_HANDLE_VALUE; }
  void Close() {
    if (IsOpen()) ::CloseHandle(m_hFile);
    m_hFile = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE m_hFile;
};

TEST_F(PipelineOnWindowsTest, AnImageHeldWithoutSharingByAnotherProgramIsKeptByTheOs) {
  // Of another size: its status alone sends it on to the extraction.
  WriteBytes(Native("target/shot.png"), "old, longer");
  CForeignHolder holder(Native("target/shot.png"));
  ASSERT_TRUE(holder.IsOpen());
  EXPECT_EQ(
      RestoreInto(CompressedPackage(Package({FileRecord(u"shot.png", "NEW")}), "day.pak.bz2")),
      VORPA_STEP_4)
      << "of another size, then not writable";
  holder.Close();
  EXPECT_EQ(ReadBytes(Native("target/shot.png")), "old, longer");
  EXPECT_EQ(beeps, 1);
  EXPECT_TRUE(TempFolderIsEmpty());
}

TEST_F(PipelineOnWindowsTest, EntryNamesWithAColonAreRefusedAsDrivesOrStreams) {
  const auto archive = CompressedPackage(Package({
                                             FileRecord(u"c:drive-relative.txt", "x"),
                                             FileRecord(u"notes.txt:hidden", "x"),
                                             FileRecord(u"drive-rooted.txt", "x", u"C:\\"),
                                             FileRecord(u"stream-folder.txt", "x", u"sub:stream\\"),
                                             FileRecord(u"fine.txt", "kept"),
                                         }),
                                         "day.pak.bz2");
  EXPECT_EQ(RestoreInto(archive), VORPA_STEP_4);
  EXPECT_EQ(beeps, 4);
  EXPECT_EQ(ListFiles(Native("target")), (Listing{{"fine.txt", "kept"}}));
  EXPECT_FALSE(std::filesystem::exists("C:\\drive-rooted.txt"));
  EXPECT_FALSE(std::filesystem::exists("C:drive-relative.txt")) << "in the current folder of C:";
}

TEST_F(PipelineOnWindowsTest, EntryNamesThatAreDeviceNamesAreRefused) {
  const auto archive = CompressedPackage(Package({
                                             FileRecord(u"NUL", "lost"),
                                             FileRecord(u"con.txt", "lost"),
                                             FileRecord(u"Com1 .log", "lost"),
                                             FileRecord(u"lpt9", "lost"),
                                             FileRecord(u"data.txt", "lost", u"aux\\"),
                                             FileRecord(u"COM0.txt", "kept"),
                                             FileRecord(u"console.txt", "kept"),
                                         }),
                                         "day.pak.bz2");
  EXPECT_EQ(RestoreInto(archive), VORPA_STEP_4);
  EXPECT_EQ(beeps, 5);
  EXPECT_EQ(ListFiles(Native("target")), (Listing{{"COM0.txt", "kept"}, {"console.txt", "kept"}}));
}

TEST_F(PipelineOnWindowsTest, AUncFolderPathOfAShareThatIsNotThereFailsTheWalk) {
  std::filesystem::create_directory(Native("out"));
  for (const char16_t* folder : {u"\\\\server\\share", u"//server/share"}) {
    EXPECT_EQ(Backup(folder, Path("out/day")), VORPA_STEP_2);
    EXPECT_TRUE(std::filesystem::is_empty(Native("out")));
    EXPECT_EQ(platform::OpenFileCount(), 0);
  }
}

}  // namespace
}  // namespace vorpa::test
