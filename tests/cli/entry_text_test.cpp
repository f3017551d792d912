// How list writes entries: ISO 8601 UTC times, paths with "/", and names
// from a foreign package that could steer a terminal.
#include <gtest/gtest.h>

#include <climits>

#include "cli/entry_text.h"
#include "package/package_bytes.h"
#include "package/tar_archive.h"
#include "support/scratch_folder.h"

namespace vorpa::cli {
namespace {

using test::RecordBytes;
using test::WideString;

struct TimeCase {
  PackageTime time;
  const char* text;
};

TEST(IsoTimeTest, WritesUtcSecondsOrADashForUnknown) {
  const TimeCase cases[] = {
      {0, "1970-01-01T00:00:00Z"},         {1256722200, "2009-10-28T09:30:00Z"},
      {951782400, "2000-02-29T00:00:00Z"}, {INT32_MAX, "2038-01-19T03:14:07Z"},
      {-2, "1969-12-31T23:59:58Z"},  // only a foreign package holds this
      {kUnrepresentableTime, "-"},
  };
  for (const auto& c : cases) EXPECT_EQ(IsoTime(c.time), c.text) << c.time;
}

class ListingLineTest : public test::ScratchTest {
 protected:
  const CTarArchive& Load(std::initializer_list<RecordBytes> records) {
    test::WriteBytes(Native("p.pak"), test::Package(records));
    EXPECT_TRUE(m_archive.LoadFromFile(Path("p.pak")));
    return m_archive;
  }
  CTarArchive m_archive;
};

TEST_F(ListingLineTest, SizeTimeAndPathWithSlashes) {
  RecordBytes nested;
  nested.name = WideString(u"Übung.txt");
  nested.folder = WideString(u"sub\\tiefer\\");
  nested.contents = "abc";
  RecordBytes unknownTime;
  unknownTime.modified = 0xFFFFFFFF;
  const CTarArchive& archive = Load({nested, unknownTime});
  EXPECT_EQ(ListingLine(archive.GetAt(0)),
            "         3  2009-10-28T09:30:00Z  sub/tiefer/Übung.txt\n");
  EXPECT_EQ(ListingLine(archive.GetAt(1)), "         0  -                     a.txt\n");
  EXPECT_EQ(TotalLine(2, 3), "2 files, 3 bytes\n");
  EXPECT_EQ(TotalLine(1, 1), "1 file, 1 byte\n");
}

// A foreign package's negative size: nothing of it is written, and the
// total adds what the lines show.
TEST_F(ListingLineTest, ANegativeSizeIsShownAsNothing) {
  RecordBytes negative;
  negative.size = -5;
  const CTarArchive& archive = Load({negative});
  ASSERT_EQ(archive.GetCount(), 1);
  EXPECT_EQ(ShownSize(archive.GetAt(0)), 0);
  EXPECT_EQ(ListingLine(archive.GetAt(0)), "         0  2009-10-28T09:30:00Z  a.txt\n");
}

TEST_F(ListingLineTest, ControlCharactersAreShownAsQuestionMarks) {
  RecordBytes hostile;
  hostile.name = WideString(u"a\x1b]0;owned\x07\nb\x9b.txt");
  hostile.folder = WideString(u"x\ry\\");
  const CTarArchive& archive = Load({hostile});
  EXPECT_EQ(DisplayPath(archive.GetAt(0)), "x?y/a?]0;owned??b?.txt");
}

}  // namespace
}  // namespace vorpa::cli
