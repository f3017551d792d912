// Entry after entry beneath one held target, as a restore extracts them:
// folders are made only where they are missing, and what happens to a
// sub-folder between two entries (renamed out of the target, replaced by a
// link) never takes the next entry out of the target. Both walks: one call
// per path, and level by level.
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "package/extraction.h"
#include "platform/beneath_folders.h"
#include "platform/file_faults.h"
#include "platform/replacing_file.h"
#include "support/scratch_folder.h"

namespace vorpa::test {
namespace {

namespace fs = std::filesystem;
using platform::BeneathWalk;

class BeneathWalkTest : public ScratchTest, public ::testing::WithParamInterface<BeneathWalk> {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    fs::create_directories(Native("target"));
    fs::create_directories(Native("outside"));
    m_pFolders = std::make_unique<platform::CBeneathFolders>(Path("target"), GetParam());
  }

  ExtractRefusal Extract(const std::u16string& folder, const std::u16string& name,
                         bool bCreateFolders = true) {
    const std::u16string target = Path("target");
    int osError = 0;
    return ExtractFile(
        {target, name, folder, bCreateFolders, platform::Durability::kEachFile, m_pFolders.get()},
        [](platform::CFile& file) { file.Write("abc", 3); }, osError);
  }

  std::size_t CountFilesBelow(const std::string& folder) const {
    std::size_t count = 0;
    for (const auto& entry : fs::recursive_directory_iterator(Native(folder))) {
      if (!entry.is_directory()) ++count;
    }
    return count;
  }

  std::unique_ptr<platform::CBeneathFolders> m_pFolders;
};

struct CreationCase {
  std::u16string folder;  // below a target that holds "a\b" already
  int nFailingCreation;   // the folder creation that the seam fails
  bool bFailed;           // whether that many were attempted
};

TEST_P(BeneathWalkTest, CreatesAFolderOnlyWhereItIsMissing) {
  const CreationCase cases[] = {
      {u"a\\b\\", 1, false},        // nothing to create
      {u"a\\b\\c\\", 1, true},      // "c" alone
      {u"a\\b\\c\\d\\", 2, true},   // "c" made, "d" fails
      {u"a\\b\\c\\d\\", 3, false},  // "c" and "d", no third
  };
  int round = 0;
  for (const auto& c : cases) {
    const std::string top = "round" + std::to_string(++round);
    SCOPED_TRACE(top);
    fs::create_directories(Native("target/" + top + "/a/b"));
    const std::u16string folder = U16(top) + u"\\" + c.folder;
    platform::CScopedFileFault fault(platform::FileOperation::kCreateFolder, c.nFailingCreation);
    const ExtractRefusal refusal = Extract(folder, u"f.txt");
    EXPECT_EQ(fault.HasFired(), c.bFailed);
    EXPECT_EQ(refusal, c.bFailed ? ExtractRefusal::kNotCreated : ExtractRefusal::kNone);
  }
  EXPECT_EQ(CountFilesBelow("target"), 2u);
}

TEST_P(BeneathWalkTest, ASecondEntryInTheSameFolderCreatesNothing) {
  ASSERT_EQ(Extract(u"x\\y\\z\\", u"first"), ExtractRefusal::kNone);
  platform::CScopedFileFault fault(platform::FileOperation::kCreateFolder, 1);
  EXPECT_EQ(Extract(u"x\\y\\z\\", u"second"), ExtractRefusal::kNone);
  EXPECT_FALSE(fault.HasFired());
}

// A level of "sub/deep" moved out of the target after the first entry: the
// second entry is written into a new folder inside, or (without creating
// folders) not at all; never into the folder that moved.
TEST_P(BeneathWalkTest, ASubFolderRenamedOutOfTheTargetIsNotWrittenInto) {
  int round = 0;
  for (const std::string moved : {"sub", "sub/deep"}) {
    for (const bool bCreateFolders : {true, false}) {
      const std::string top = "round" + std::to_string(++round);
      SCOPED_TRACE(top + ": " + moved + (bCreateFolders ? ", creating" : ""));
      const std::u16string folder = U16(top) + u"\\sub\\deep\\";
      ASSERT_EQ(Extract(folder, u"first"), ExtractRefusal::kNone);
      fs::rename(Native("target/" + top + "/" + moved), Native("outside/" + top));
      EXPECT_EQ(Extract(folder, u"second", bCreateFolders),
                bCreateFolders ? ExtractRefusal::kNone : ExtractRefusal::kNotCreated);
      EXPECT_EQ(CountFilesBelow("outside/" + top), 1u) << "the first entry alone moved out";
      EXPECT_EQ(fs::exists(Native("target/" + top + "/sub/deep/second")), bCreateFolders);
    }
  }
}

TEST_P(BeneathWalkTest, ASubFolderReplacedByALinkIsNotFollowed) {
  int round = 0;
  for (const std::string replaced : {"sub", "sub/deep"}) {
    const std::string top = "round" + std::to_string(++round);
    SCOPED_TRACE(replaced);
    const std::u16string folder = U16(top) + u"\\sub\\deep\\";
    ASSERT_EQ(Extract(folder, u"first"), ExtractRefusal::kNone);
    const fs::path level = Native("target/" + top + "/" + replaced);
    fs::rename(level, Native("outside/" + top));
    fs::create_directory_symlink(Native("outside/" + top), level);
    EXPECT_EQ(Extract(folder, u"second"), ExtractRefusal::kNotCreated);
    EXPECT_EQ(CountFilesBelow("outside/" + top), 1u);
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(level))) << "the link is left as it is";
  }
}

// The folder just created serves the file created in it, and no other.
TEST_P(BeneathWalkTest, TheFolderJustCreatedServesOnlyAFileInIt) {
  fs::create_directory_symlink(Native("outside"), Native("target/link"));
  m_pFolders->CreateFolders(u"made\\");
  platform::CReplacingFile file;
  EXPECT_FALSE(file.CreateBeneath(*m_pFolders, u"link\\f.txt", platform::ShareMode::kReadWrite));
  EXPECT_TRUE(fs::is_empty(Native("outside")));
}

INSTANTIATE_TEST_SUITE_P(Walks, BeneathWalkTest,
                         ::testing::Values(BeneathWalk::kFastest, BeneathWalk::kLevelByLevel),
                         [](const auto& param_info) {
                           return param_info.param == BeneathWalk::kFastest ? "Fastest"
                                                                            : "LevelByLevel";
                         });

}  // namespace
}  // namespace vorpa::test
