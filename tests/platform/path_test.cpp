// File names and full paths as the codec and the pipelines see them.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/path.h"
#include "platform/text.h"

namespace vorpa::platform {
namespace {

// Pins down three text operations on paths: cutting out the file name, appending a separator and
// making a path absolute. Both slashes separate on input, but only a backslash is written or
// counted as a final separator.
TEST(PathTest, FileNameIsTheTextAfterTheLastSeparator) {
  EXPECT_EQ(FileNameOf(u"D:\\backup\\day.pak.bz2"), u"day.pak.bz2");
  EXPECT_EQ(FileNameOf(u"D:/backup/day.pak.bz2"), u"day.pak.bz2");
  EXPECT_EQ(FileNameOf(u"plain"), u"plain");
  EXPECT_EQ(FileNameOf(u"folder\\"), u"");
  // On POSIX a colon is part of a name.
  EXPECT_EQ(FileNameOf(u"\\data\\10:30.txt"), u"10:30.txt");
}

TEST(PathTest, OnlyABackslashEndsAPathWithASeparator) {
  EXPECT_EQ(WithSeparator(u"D:\\backup"), u"D:\\backup\\");
  EXPECT_EQ(WithSeparator(u"D:\\backup\\"), u"D:\\backup\\");
  EXPECT_EQ(WithSeparator(u"D:/backup/"), u"D:/backup/\\") << "a final slash does not count";
  EXPECT_EQ(WithSeparator(u""), u"\\") << "the empty folder is the root";
  EXPECT_FALSE(EndsWithSeparator(u""));
  EXPECT_FALSE(EndsWithSeparator(u"a/"));
  EXPECT_TRUE(EndsWithSeparator(u"\\"));
}

TEST(PathTest, FullPathIsAbsoluteWithLevelsResolved) {
  // The "." and the doubled slash vanish and "c/.." cancels out, which leaves a, b and d.txt.
  EXPECT_EQ(FullPathOf(u"/a/./b//c/../d.txt"), u"\\a\\b\\d.txt");
  // A final separator survives, so a folder path stays recognisable.
  EXPECT_EQ(FullPathOf(u"\\a\\b\\"), u"\\a\\b\\");
  // ".." at the root has nowhere to go and is dropped.
  EXPECT_EQ(FullPathOf(u"/../x"), u"\\x");
  const std::u16string cwd = Utf8ToUtf16Lossy(std::filesystem::current_path().string());
  std::u16string expected = cwd + u"/rel.bz2";
  for (auto& c : expected) {
    if (c == u'/') c = u'\\';
  }
  EXPECT_EQ(FullPathOf(u"rel.bz2"), expected);
}

}  // namespace
}  // namespace vorpa::platform
