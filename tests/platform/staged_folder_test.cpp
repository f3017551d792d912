// A staged folder on either backend: filled under final names nobody sees,
// it takes its own name in one step and only where that name is free, and
// a dropped one goes with all it holds; the list of live temporary paths
// holds it exactly until then.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/beneath_folders.h"
#include "platform/path.h"
#include "platform/replacing_file.h"
#include "platform/staged_folder.h"
#include "platform/temporary_name.h"
#include "platform/temporary_paths.h"
#include "support/scratch_folder.h"

namespace vorpa::test {
namespace {

namespace fs = std::filesystem;
using platform::CReplacingFile;

class StagedFolderTest : public ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    fs::create_directories(Native("t"));
  }
  void TearDown() override {
    EXPECT_TRUE(platform::LiveTemporaryPaths().empty());
    EXPECT_EQ(TemporaryNames(), 0);
    ScratchTest::TearDown();
  }
  int TemporaryNames() const {
    int count = 0;
    for (const auto& entry : fs::recursive_directory_iterator(m_folder / "t")) {
      const auto name = entry.path().filename().u8string();
      count += platform::IsTemporaryName(U16(std::string(name.begin(), name.end())));
    }
    return count;
  }
  // Writes `bytes` to `relative` beneath the target as a restore inside a
  // staged folder does.
  static void WriteInside(platform::CBeneathFolders& folders, const std::u16string& relative,
                          const std::string& bytes) {
    CReplacingFile file;
    file.WriteInPlaceWhereFree();
    ASSERT_TRUE(file.CreateBeneath(folders, relative, platform::ShareMode::kReadWrite));
    file.Write(bytes.data(), bytes.size());
    file.Commit(platform::Durability::kDeferred);
  }
  static std::u16string Below(const std::u16string& folder, const std::u16string& name) {
    return platform::WithSeparator(folder) + name;
  }
};

TEST_F(StagedFolderTest, TakesItsNameWithAllItHoldsInOneStep) {
  platform::CBeneathFolders folders(Path("t"));
  int error = 0;
  const auto staged = platform::CreateStagedFolder(folders, u"", error);
  ASSERT_TRUE(staged) << error;
  const auto live = platform::LiveTemporaryPaths();
  EXPECT_NE(std::find(live.begin(), live.end(), staged->strTemporaryPath), live.end());
  WriteInside(folders, Below(staged->strRelative, u"a.txt"), "a");
  folders.CreateFolders(Below(staged->strRelative, u"sub"));
  WriteInside(folders, Below(Below(staged->strRelative, u"sub"), u"b.txt"), "first");
  // A second entry of one path replaces the first, as anywhere else.
  WriteInside(folders, Below(Below(staged->strRelative, u"sub"), u"b.txt"), "second");
  EXPECT_FALSE(fs::exists(Native("t/new"))) << "nothing under the final name before it is placed";
  ASSERT_TRUE(platform::PlaceStagedFolder(folders, *staged, u"new", error)) << error;
  EXPECT_EQ(ReadBytes(Native("t/new/a.txt")), "a");
  EXPECT_EQ(ReadBytes(Native("t/new/sub/b.txt")), "second");
}

TEST_F(StagedFolderTest, LeavesATakenNameAsItIsAndGoesWholeWhenDropped) {
  fs::create_directories(Native("t/new"));
  WriteBytes(Native("t/new/own.txt"), "the user's");
  platform::CBeneathFolders folders(Path("t"));
  int error = 0;
  const auto staged = platform::CreateStagedFolder(folders, u"", error);
  ASSERT_TRUE(staged) << error;
  folders.CreateFolders(Below(staged->strRelative, u"deep"));
  WriteInside(folders, Below(Below(staged->strRelative, u"deep"), u"x"), "x");
  EXPECT_FALSE(platform::PlaceStagedFolder(folders, *staged, u"new", error));
  EXPECT_NE(error, 0);
  EXPECT_EQ(TemporaryNames(), 1) << "still staged";
  platform::DropStagedFolder(*staged);
  EXPECT_EQ(ReadBytes(Native("t/new/own.txt")), "the user's");
  EXPECT_EQ(std::distance(fs::directory_iterator(Native("t/new")), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace vorpa::test
