// verify's comparison of one entry with the file where a restore would put it.
#include <gtest/gtest.h>

#include <filesystem>

#include "cli/entry_comparison.h"
#include "package/package_bytes.h"
#include "package/tar_archive.h"
#include "support/scratch_folder.h"

namespace vorpa::cli {
namespace {

using test::RecordBytes;
using test::WideString;

// The folder is written with backslashes and ends in one, or is empty for the top level. Nothing
// is checked here, so names such as ".." reach the package as given.
RecordBytes Record(std::u16string_view folder, std::u16string_view name, std::string contents) {
  RecordBytes record;
  record.folder = WideString(folder);
  record.name = WideString(name);
  record.contents = std::move(contents);
  return record;
}

struct CompareCase {
  const char* label;
  RecordBytes record;
  Agreement expected;
};

class EntryComparisonTest : public test::ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    // This also makes tree/sub, which one case names as a file: a folder at the entry's path
    // counts as kMissing.
    std::filesystem::create_directories(Native("tree/sub/Ordner ä"));
    // Three bytes: "ab" matches as far as it goes but differs in size, while "Abc" has the same
    // size and differs only in contents.
    test::WriteBytes(Native("tree/a.txt"), "abc");
    test::WriteBytes(Native("tree/sub/Ordner ä/ö.txt"), "hallo");
    test::WriteBytes(Native("tree/empty"), "");
    // Holds the same bytes as the entries that point to it, so a comparison that followed them out
    // of tree would report kSame instead of kOutsideFolder.
    test::WriteBytes(Native("outside.txt"), "abc");
  }
};

TEST_F(EntryComparisonTest, NamesEachKindOfDifference) {
  const CompareCase cases[] = {
      {"same", Record(u"", u"a.txt", "abc"), Agreement::kSame},
      {"same_nested_umlauts", Record(u"sub\\Ordner ä\\", u"ö.txt", "hallo"), Agreement::kSame},
      {"same_empty", Record(u"", u"empty", ""), Agreement::kSame},
      {"missing", Record(u"sub\\", u"gone.txt", "abc"), Agreement::kMissing},
      {"a_folder_is_no_file", Record(u"", u"sub", ""), Agreement::kMissing},
      {"longer_on_disk", Record(u"", u"a.txt", "ab"), Agreement::kSizeDiffers},
      {"shorter_on_disk", Record(u"", u"empty", "x"), Agreement::kSizeDiffers},
      {"last_byte_differs", Record(u"sub\\Ordner ä\\", u"ö.txt", "hallO"),
       Agreement::kContentsDiffer},
      {"first_byte_differs", Record(u"", u"a.txt", "Abc"), Agreement::kContentsDiffer},
      {"parent_level", Record(u"..\\", u"outside.txt", "abc"), Agreement::kOutsideFolder},
      {"dot_dot_name", Record(u"", u"..", ""), Agreement::kOutsideFolder},
      {"slash_in_name", Record(u"", u"../outside.txt", "abc"), Agreement::kOutsideFolder},
  };
  for (const auto& c : cases) {
    // Each case overwrites the package with its single record, which is why GetAt(0) is the entry
    // under test.
    test::WriteBytes(Native("p.pak"), test::Package({c.record}));
    CTarArchive archive;
    ASSERT_TRUE(archive.LoadFromFile(Path("p.pak"))) << c.label;
    EXPECT_EQ(CompareWithFile(archive.GetAt(0), Path("tree")), c.expected) << c.label;
    // A trailing slash on the folder must not change the result.
    EXPECT_EQ(CompareWithFile(archive.GetAt(0), Path("tree/")), c.expected) << c.label;
  }
}

}  // namespace
}  // namespace vorpa::cli
