// The collection's array and its files: sizes, moves that never copy
// contents, sharing of the package file, replacement on save.
#include <gtest/gtest.h>

#include "package/tar_archive.h"
#include "package_bytes.h"
#include "platform/file.h"
#include "platform/file_faults.h"
#include "support/scratch_folder.h"

namespace vorpa::test {
namespace {

using platform::CFile;
using platform::ShareMode;

class TarArchiveTest : public ScratchTest {
 protected:
  void LoadSample(CTarArchive& archive) {
    RecordBytes first;
    first.contents = "first";
    RecordBytes second;
    second.name = WideString(u"b.txt");
    second.contents = SampleText(5000);
    WriteBytes(Native("sample.pak"), Package({first, second}));
    ASSERT_TRUE(archive.LoadFromFile(Path("sample.pak")));
  }
};

TEST_F(TarArchiveTest, SetSizeKeepsAddsAndDestroysEntries) {
  CTarArchive archive;
  LoadSample(archive);
  const std::byte* contents = archive.GetAt(0).GetData();
  EXPECT_FALSE(archive.SetSize(-1));
  EXPECT_EQ(archive.GetCount(), 2);

  ASSERT_TRUE(archive.SetSize(5000));  // many moves of the storage
  EXPECT_EQ(archive.GetCount(), 5000);
  EXPECT_EQ(archive.GetUpperBound(), 4999);
  EXPECT_EQ(archive.GetAt(0).GetData(), contents);  // moved, never copied
  EXPECT_EQ(archive.GetAt(1).GetName(), u"b.txt");
  EXPECT_EQ(archive.GetAt(4999).GetSize(), 0);
  EXPECT_TRUE(archive.GetAt(4999).GetName().empty());

  ASSERT_TRUE(archive.SetSize(1));
  EXPECT_EQ(archive.GetCount(), 1);
  EXPECT_EQ(archive.GetAt(0).GetData(), contents);
  ASSERT_TRUE(archive.SetSize(0));
  EXPECT_EQ(archive.GetCount(), 0);
  EXPECT_EQ(archive.GetUpperBound(), -1);
}

TEST_F(TarArchiveTest, RemoveAllEmptiesTheCollection) {
  CTarArchive archive;
  LoadSample(archive);
  archive.RemoveAll();
  EXPECT_EQ(archive.GetCount(), 0);
}

TEST_F(TarArchiveTest, APackageThatAnotherHandleHoldsCannotBeLoaded) {
  CTarArchive archive;
  LoadSample(archive);
  CFile reader;
  ASSERT_TRUE(reader.OpenForReading(Path("sample.pak"), ShareMode::kReadWrite));
  EXPECT_FALSE(archive.LoadFromFile(Path("sample.pak")));
  EXPECT_EQ(archive.GetCount(), 2) << "a file that cannot be opened leaves the collection";
}

TEST_F(TarArchiveTest, AMissingPackageLeavesTheCollectionAsItWas) {
  CTarArchive archive;
  LoadSample(archive);
  EXPECT_FALSE(archive.LoadFromFile(Path("missing.pak")));
  EXPECT_EQ(archive.GetCount(), 2);
}

TEST_F(TarArchiveTest, SaveReplacesAnExistingFile) {
  CTarArchive archive;
  LoadSample(archive);
  WriteBytes(Native("out.pak"), SampleText(100000));
  ASSERT_TRUE(archive.SaveToFile(Path("out.pak")));
  EXPECT_EQ(ReadBytes(Native("out.pak")), ReadBytes(Native("sample.pak")));
}

TEST_F(TarArchiveTest, SaveFailsWhereTheFileIsHeldOrCannotBeMade) {
  CTarArchive archive;
  LoadSample(archive);
  WriteBytes(Native("held.pak"), "held");
  CFile reader;
  ASSERT_TRUE(reader.OpenForReading(Path("held.pak"), ShareMode::kReadWrite));
  EXPECT_FALSE(archive.SaveToFile(Path("held.pak")));
  EXPECT_EQ(ReadBytes(Native("held.pak")), "held");
  EXPECT_FALSE(archive.SaveToFile(Path("no-such-folder/out.pak")));
  EXPECT_EQ(archive.GetCount(), 2);
}

TEST_F(TarArchiveTest, AnEntryThatLostItsContentsIsNotSavedAsIfWhole) {
  WriteBytes(Native("held"), "contents");
  CTarArchive archive;
  ASSERT_TRUE(archive.SetSize(1));
  {
    const platform::CScopedFileFault failedRead(platform::FileOperation::kRead, 1);
    ASSERT_FALSE(archive.GetAt(0).Capture(Path("held"), u""));  // sized, holding nothing
  }
  ASSERT_EQ(archive.GetAt(0).GetSize(), 8);
  EXPECT_FALSE(archive.SaveToFile(Path("out.pak")));
}

TEST_F(TarArchiveTest, AFullDiskMakesTheSaveFail) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  CTarArchive archive;
  LoadSample(archive);
  EXPECT_FALSE(archive.SaveToFile(u"\\dev\\full"));
  EXPECT_EQ(archive.GetCount(), 2);
}

}  // namespace
}  // namespace vorpa::test
