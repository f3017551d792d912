// Which entries of one restore name the same file, as the target's file
// system compares names.
#include <gtest/gtest.h>

#include "package/placed_paths.h"

namespace vorpa {
namespace {

struct PathPair {
  const char* label;
  std::u16string firstFolder, firstName, laterFolder, laterName;
  bool bSameFile;  // where names differ by case alone they are never one file
};

TEST(PlacedPathsTest, ALaterEntryNamingTheSameFileIgnoringCaseIsRefused) {
  const PathPair pairs[] = {
      {"names_by_case", u"", u"A.txt", u"", u"a.txt", true},
      {"folders_by_case", u"Sub\\", u"x", u"sub\\", u"x", true},
      {"deeper_folder_by_case", u"a\\B\\", u"x", u"A\\b\\", u"X", true},
      {"the_same_path", u"sub\\", u"x", u"sub\\", u"x", true},
      {"slash_for_backslash", u"sub/deep\\", u"x", u"SUB\\deep/", u"x", true},
      {"folder_without_final_separator", u"sub", u"x", u"sub\\", u"x", true},
      {"separator_run", u"sub\\\\", u"x", u"sub\\", u"x", true},
      {"other_names", u"", u"a.txt", u"", u"b.txt", false},
      {"other_folders", u"one\\", u"x", u"two\\", u"x", false},
      {"name_is_folder_level", u"", u"subx", u"sub\\", u"x", false},
  };
  for (const auto& pair : pairs) {
    CPlacedPaths ignoringCase(true);
    EXPECT_TRUE(ignoringCase.Claim(pair.firstFolder, pair.firstName)) << pair.label;
    EXPECT_EQ(ignoringCase.Claim(pair.laterFolder, pair.laterName), !pair.bSameFile) << pair.label;
    EXPECT_TRUE(ignoringCase.Claim(u"unrelated\\", u"file")) << pair.label;

    CPlacedPaths tellingCase(false);
    EXPECT_TRUE(tellingCase.Claim(pair.firstFolder, pair.firstName)) << pair.label;
    EXPECT_TRUE(tellingCase.Claim(pair.laterFolder, pair.laterName)) << pair.label;
  }
}

TEST(PlacedPathsTest, TheFirstEntryKeepsTheFileAgainstEveryLaterSpelling) {
  CPlacedPaths placed(true);
  EXPECT_TRUE(placed.Claim(u"Docs\\", u"Notes.txt"));
  EXPECT_FALSE(placed.Claim(u"docs\\", u"notes.txt"));
  EXPECT_FALSE(placed.Claim(u"DOCS\\", u"NOTES.TXT"));
  EXPECT_FALSE(placed.Claim(u"Docs\\", u"Notes.txt"));
  EXPECT_TRUE(placed.Claim(u"Docs\\", u"Notes.txt.bak"));
}

}  // namespace
}  // namespace vorpa
