// verify's comparison of one entry with the file where a restore would put it.
#include <gtest/gtest.h>

#include <filesystem>

#include "package/package_bytes.h"
#include "package/tar_archive.h"
#include "support/scratch_folder.h"
#include "tool/entry_comparison.h"

namespace vorpa::cli {
namespace {

using test::FileRecord;
using test::RecordBytes;
using test::WideString;

struct CompareCase {
  const char* label;
  RecordBytes record;
  tool::Agreement expected;
};

// "tree" plays the folder of the restore. outside.txt lies beside it with the same "abc" that the
// escaping records carry, so a comparison that followed their paths would find a match instead of
// answering kOutsideFolder.
class EntryComparisonTest : public test::ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    std::filesystem::create_directories(Native("tree/sub/Ordner ä"));
    test::WriteBytes(Native("tree/a.txt"), "abc");
    test::WriteBytes(Native("tree/sub/Ordner ä/ö.txt"), "hallo");
    test::WriteBytes(Native("tree/empty"), "");
    test::WriteBytes(Native("outside.txt"), "abc");
  }
};

TEST_F(EntryComparisonTest, NamesEachKindOfDifference) {
  // Each record differs from the disk in one respect. For sizes, a.txt holds 3 bytes against the
  // record's 2, and empty holds 0 against 1; the contents rows keep the length equal, so only
  // reading the bytes can tell "hallo" from "hallO".
  const CompareCase cases[] = {
      {"same", FileRecord(u"a.txt", "abc"), tool::Agreement::kSame},
      {"same_nested_umlauts", FileRecord(u"ö.txt", "hallo", u"sub\\Ordner ä\\"),
       tool::Agreement::kSame},
      {"same_empty", FileRecord(u"empty", ""), tool::Agreement::kSame},
      {"missing", FileRecord(u"gone.txt", "abc", u"sub\\"), tool::Agreement::kMissing},
      {"a_folder_is_no_file", FileRecord(u"sub", ""), tool::Agreement::kMissing},
      {"longer_on_disk", FileRecord(u"a.txt", "ab"), tool::Agreement::kSizeDiffers},
      {"shorter_on_disk", FileRecord(u"empty", "x"), tool::Agreement::kSizeDiffers},
      {"last_byte_differs", FileRecord(u"ö.txt", "hallO", u"sub\\Ordner ä\\"),
       tool::Agreement::kContentsDiffer},
      {"first_byte_differs", FileRecord(u"a.txt", "Abc"), tool::Agreement::kContentsDiffer},
      {"parent_level", FileRecord(u"outside.txt", "abc", u"..\\"), tool::Agreement::kOutsideFolder},
      {"dot_dot_name", FileRecord(u"..", ""), tool::Agreement::kOutsideFolder},
      {"slash_in_name", FileRecord(u"../outside.txt", "abc"), tool::Agreement::kOutsideFolder},
  };
  for (const auto& c : cases) {
    // The record goes through a real package file, overwritten for each row, so the comparison
    // gets an entry as the archive class loads it.
    test::WriteBytes(Native("p.pak"), test::Package({c.record}));
    CTarArchive archive;
    ASSERT_TRUE(archive.LoadFromFile(Path("p.pak"))) << c.label;
    EXPECT_EQ(tool::CompareWithFile(archive.GetAt(0), Path("tree")), c.expected) << c.label;
    // A trailing slash on the folder must not change the answer, also for the rows that leave it.
    EXPECT_EQ(tool::CompareWithFile(archive.GetAt(0), Path("tree/")), c.expected) << c.label;
  }
}

}  // namespace
}  // namespace vorpa::cli
