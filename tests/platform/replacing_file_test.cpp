// CReplacingFile on either backend: a complete file replaces the final name
// at once; anything less leaves the final name as it was, or (where no file
// had the name) what was written; no temporary file stays behind, and the
// list of live temporary paths is empty again.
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

}  // namespace
}  // namespace vorpa::test
