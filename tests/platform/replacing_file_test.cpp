// CReplacingFile on either backend: a complete file replaces the final name
// at once; anything less leaves the final name as it was, or (where no file
// had the name) what was written; no temporary file stays behind, and the
// list of live temporary paths is empty again.
#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/file_faults.h"
#include "platform/path.h"
#include "platform/replacing_file.h"
#include "platform/temporary_name.h"
#include "platform/temporary_paths.h"
#include "support/scratch_folder.h"

namespace vorpa::test {
namespace {

using platform::CReplacingFile;
using platform::ShareMode;

class ReplacingFileTest : public ScratchTest {
 protected:
  void TearDown() override {
    EXPECT_EQ(platform::OpenFileCount(), 0);
    EXPECT_TRUE(platform::LiveTemporaryPaths().empty());
    for (const auto& entry : std::filesystem::directory_iterator(m_folder)) {
      const auto name = entry.path().filename().u8string();
      EXPECT_FALSE(platform::IsTemporaryName(U16(std::string(name.begin(), name.end()))))
          << entry.path();
    }
    ScratchTest::TearDown();
  }
  void Write(CReplacingFile& file, const std::string& bytes) {
    file.Write(bytes.data(), bytes.size());
  }
};

TEST_F(ReplacingFileTest, ACommittedFileReplacesTheOldOneWhole) {
  WriteBytes(Native("f"), "old contents");
  CReplacingFile file;
  ASSERT_TRUE(file.Create(Path("f"), ShareMode::kReadWrite));
  Write(file, "new");
  EXPECT_EQ(ReadBytes(Native("f")), "old contents") << "nothing in place before the commit";
  file.Commit();
  EXPECT_EQ(ReadBytes(Native("f")), "new");
}

TEST_F(ReplacingFileTest, AnAbandonedFileLeavesAnOldFileAndKeepsWhatWasWrittenOfANewOne) {
  WriteBytes(Native("old"), "old contents");
  {
    CReplacingFile replacing, fresh;
    ASSERT_TRUE(replacing.Create(Path("old"), ShareMode::kReadWrite));
    ASSERT_TRUE(fresh.Create(Path("new"), ShareMode::kReadWrite));
    Write(replacing, "half");
    Write(fresh, "half");
  }  // both abandoned, as when a write raised
  EXPECT_EQ(ReadBytes(Native("old")), "old contents");
  EXPECT_EQ(ReadBytes(Native("new")), "half") << "as far as it was written";
}

TEST_F(ReplacingFileTest, WhatWasWrittenIsDroppedWhenTheNameWasTakenMeanwhile) {
  CReplacingFile file;
  ASSERT_TRUE(file.Create(Path("f"), ShareMode::kReadWrite));
  Write(file, "ours, half");
  WriteBytes(Native("f"), "someone else's");
  file.Abandon();
  EXPECT_EQ(ReadBytes(Native("f")), "someone else's");
}

TEST_F(ReplacingFileTest, EachFailureOfTheCommitLeavesTheOldFile) {
  for (const auto kind : {platform::FileOperation::kFlush, platform::FileOperation::kClose,
                          platform::FileOperation::kRename}) {
    WriteBytes(Native("f"), "old");
    CReplacingFile file;
    ASSERT_TRUE(file.Create(Path("f"), ShareMode::kReadWrite));
    Write(file, "new");
    platform::CScopedFileFault fault(kind, 1);
    EXPECT_THROW(file.Commit(), platform::CFileException);
    EXPECT_EQ(ReadBytes(Native("f")), "old");
  }
}

TEST_F(ReplacingFileTest, AFileThatAnotherHandleKeepsWritersOutOfIsRefusedBeforeAnythingIsWritten) {
  WriteBytes(Native("f"), "being read");
  platform::CFile reader;
  ASSERT_TRUE(reader.OpenForReading(Path("f"), ShareMode::kRead));
  CReplacingFile file;
  EXPECT_FALSE(file.Create(Path("f"), ShareMode::kReadWrite));
  reader.Close();
  EXPECT_EQ(ReadBytes(Native("f")), "being read");
}

TEST_F(ReplacingFileTest, AFolderOrAMissingFolderIsNoFinalName) {
  std::filesystem::create_directory(Native("folder"));
  CReplacingFile file;
  EXPECT_FALSE(file.Create(Path("folder"), ShareMode::kReadWrite));
  EXPECT_FALSE(file.Create(Path("missing/f"), ShareMode::kReadWrite));
  EXPECT_FALSE(file.CreateBeneath(Path(""), u"folder", ShareMode::kReadWrite));
}

TEST_F(ReplacingFileTest, BeneathAFolderTheFileIsPutInPlaceThere) {
  std::filesystem::create_directories(Native("target/sub"));
  WriteBytes(Native("target/sub/f"), "old");
  CReplacingFile file;
  ASSERT_TRUE(file.CreateBeneath(Path("target"), u"sub\\f", ShareMode::kReadWrite));
  Write(file, "new");
  file.Commit();
  EXPECT_EQ(ReadBytes(Native("target/sub/f")), "new");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Native("target/sub")), {}), 1);
}

TEST_F(ReplacingFileTest, BeneathNoFolderIsBeneathTheCurrentOne) {
  struct CurrentFolder {
    std::filesystem::path previous = std::filesystem::current_path();
    ~CurrentFolder() { std::filesystem::current_path(previous); }
  } kept;
  std::filesystem::current_path(m_folder);
  CReplacingFile file;
  ASSERT_TRUE(file.CreateBeneath(u"", u"f", ShareMode::kReadWrite));
  EXPECT_EQ(file.GetFilePath(), platform::FullPathOf(Path("f")));
  file.Commit();
  EXPECT_EQ(ReadBytes(Native("f")), "");
}

// Another backup to the same new name, or a user's own file, must never be
// replaced where replacing was not asked for: refused at once, or at the
// commit if the name was taken meanwhile, with what took it left whole.
TEST_F(ReplacingFileTest, OnlyWhereFreeATakenNameIsNeverReplaced) {
  WriteBytes(Native("taken"), "mine");
  CReplacingFile refused;
  refused.PlaceOnlyWhereFree();
  EXPECT_FALSE(refused.Create(Path("taken"), ShareMode::kNone));
  EXPECT_EQ(ReadBytes(Native("taken")), "mine");

  CReplacingFile late;
  late.PlaceOnlyWhereFree();
  late.DropWhenAbandoned();
  ASSERT_TRUE(late.Create(Path("free"), ShareMode::kNone));
  Write(late, "ours");
  WriteBytes(Native("free"), "theirs, meanwhile");
  EXPECT_THROW(late.Commit(), platform::CFileException);
  EXPECT_EQ(ReadBytes(Native("free")), "theirs, meanwhile");

  CReplacingFile placed;
  placed.PlaceOnlyWhereFree();
  ASSERT_TRUE(placed.Create(Path("still-free"), ShareMode::kNone));
  Write(placed, "ours");
  placed.Commit();
  EXPECT_EQ(ReadBytes(Native("still-free")), "ours");
}

#if !defined(_WIN32)
// A link at the final name, whoever planted it, is replaced by the file:
// what it points to keeps its bytes, by Create and CreateBeneath alike.
TEST_F(ReplacingFileTest, ALinkAtTheFinalNameIsReplacedNeverWrittenThrough) {
  WriteBytes(Native("victim"), "victim's");
  std::filesystem::create_directories(Native("target"));
  std::filesystem::create_symlink(Native("victim"), Native("target/by-path"));
  std::filesystem::create_symlink(Native("victim"), Native("target/beneath"));
  std::filesystem::create_symlink(Native("nowhere"), Native("target/dangling"));
  for (const char* name : {"by-path", "beneath", "dangling"}) {
    CReplacingFile file;
    ASSERT_TRUE(std::string(name) == "beneath"
                    ? file.CreateBeneath(Path("target"), U16(name), ShareMode::kReadWrite)
                    : file.Create(Path(std::string("target/") + name), ShareMode::kReadWrite))
        << name;
    Write(file, "new");
    file.Commit();
    EXPECT_FALSE(std::filesystem::is_symlink(Native(std::string("target/") + name))) << name;
    EXPECT_EQ(ReadBytes(Native(std::string("target/") + name)), "new") << name;
  }
  EXPECT_EQ(ReadBytes(Native("victim")), "victim's");
  EXPECT_FALSE(std::filesystem::exists(Native("nowhere")));
}

// The replacement keeps the replaced file's permission bits but never its
// setuid, setgid or sticky bit.
TEST_F(ReplacingFileTest, AReplacementKeepsThePermissionsLessSetIdAndSticky) {
  for (const auto& [before, after] :
       {std::pair<mode_t, mode_t>{06755, 0755}, {01640, 0640}, {0600, 0600}, {0751, 0751}}) {
    WriteBytes(Native("f"), "old");
    ASSERT_EQ(::chmod(Native("f").c_str(), before), 0);
    CReplacingFile file;
    ASSERT_TRUE(file.Create(Path("f"), ShareMode::kReadWrite));
    file.Commit();
    struct stat info {};
    ASSERT_EQ(::stat(Native("f").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, after) << std::oct << before;
  }
}
#endif

}  // namespace
}  // namespace vorpa::test
