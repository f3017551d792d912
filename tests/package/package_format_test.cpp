// Whole packages: the worked example byte for byte, the empty package, the
// version rule, and packages cut short.
#include <cctype>

#include <gtest/gtest.h>

#include "package/tar_archive.h"
#include "package/tar_header.h"
#include "package_bytes.h"
#include "support/scratch_folder.h"

namespace vorpa::test {
namespace {

// One entry: sub\a.txt holding "abc", created 2009-10-28 09:00:00 UTC,
// written 09:30:00, accessed 10:00:00.
const std::string kWorkedExample =
    Hex("51 55 41 52 4E 54 41 52 20 31 2E 30"
        "01 00 00 00"
        "FF FE FF 05 61 00 2E 00 74 00 78 00 74 00"
        "03 00 00 00"
        "FF FE FF 04 73 00 75 00 62 00 5C 00"
        "10 08 E8 4A 18 0F E8 4A 20 16 E8 4A"
        "61 62 63");

// Copies by range and not as a C string, because a header under test may hold a zero byte.
std::string HeaderText(const CTarArchive& archive) {
  const auto& bytes = archive.GetHeader().GetBytes();
  return std::string(bytes.begin(), bytes.end());
}

class PackageFormatTest : public ScratchTest {
 protected:
  // Each call overwrites the same file. The archive belongs to the caller, so a test can load over
  // one that already holds entries.
  bool LoadBytes(CTarArchive& archive, const std::string& bytes) {
    WriteBytes(Native("in.pak"), bytes);
    return archive.LoadFromFile(Path("in.pak"));
  }
};

TEST_F(PackageFormatTest, WorkedExampleReadsAndIsWrittenAgainByteForByte) {
  // 12 header, 4 count, 14 name, 4 size, 12 folder, 12 times and 3 contents bytes make 61.
  ASSERT_EQ(kWorkedExample.size(), 61u);
  CTarArchive archive;
  ASSERT_TRUE(LoadBytes(archive, kWorkedExample));
  ASSERT_EQ(archive.GetCount(), 1);
  const CTarEntry& entry = archive.GetAt(0);
  EXPECT_EQ(entry.GetName(), u"a.txt");
  EXPECT_EQ(entry.GetFolder(), u"sub\\");
  EXPECT_EQ(entry.GetSize(), 3);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(entry.GetData()), 3), "abc");
  EXPECT_EQ(entry.GetTimeCreated(), 1256720400);
  EXPECT_EQ(entry.GetTimeModified(), 1256722200);
  EXPECT_EQ(entry.GetTimeAccessed(), 1256724000);

  ASSERT_TRUE(archive.SaveToFile(Path("out.pak")));
  EXPECT_EQ(ReadBytes(Native("out.pak")), kWorkedExample);
}

TEST_F(PackageFormatTest, WorkedExampleFromACapturedFile) {
  std::filesystem::create_directories(Native("tree/sub"));
  WriteBytes(Native("tree/sub/a.txt"), "abc");
  // The Z makes both times UTC, so the expected bytes do not depend on the local time zone.
  ASSERT_EQ(
      Shell("touch -m -d '2009-10-28 09:30:00Z' '" + Native("tree/sub/a.txt").string() +
            "' && touch -a -d '2009-10-28 10:00:00Z' '" + Native("tree/sub/a.txt").string() + "'"),
      0);
  CTarArchive archive;
  ASSERT_TRUE(archive.AddFolder(Path("tree"), true, 0));
  ASSERT_TRUE(archive.SaveToFile(Path("out.pak")));

  // The creation time cannot be set: it is whatever the file system recorded.
  std::string expected = kWorkedExample;
  const std::int32_t created = archive.GetAt(0).GetTimeCreated();
  // The creation time starts at 12 + 4 + 14 + 4 + 12 = 46, right after the folder. The other two
  // times stay as in the example, since touch has set them.
  expected.replace(46, 4, Le32(static_cast<std::uint32_t>(created)));
  EXPECT_EQ(ReadBytes(Native("out.pak")), expected);
}

TEST_F(PackageFormatTest, AnEmptyPackageIsSixteenBytes) {
  CTarArchive archive;
  ASSERT_TRUE(archive.SaveToFile(Path("empty.pak")));
  EXPECT_EQ(ReadBytes(Native("empty.pak")), kOwnHeader + Hex("00 00 00 00"));
  ASSERT_TRUE(archive.LoadFromFile(Path("empty.pak")));
  EXPECT_EQ(archive.GetCount(), 0);
}

TEST_F(PackageFormatTest, ARecordOfSizeZeroHasNoContentsButItsTimes) {
  RecordBytes empty;
  empty.name = WideString(u"empty");
  // This record starts directly after the times of the first, so it reads correctly only if no
  // contents were expected there.
  RecordBytes next;
  next.contents = "xyz";
  CTarArchive archive;
  ASSERT_TRUE(LoadBytes(archive, Package({empty, next})));
  ASSERT_EQ(archive.GetCount(), 2);
  EXPECT_EQ(archive.GetAt(0).GetSize(), 0);
  EXPECT_EQ(archive.GetAt(0).GetData(), nullptr);
  EXPECT_EQ(archive.GetAt(0).GetTimeAccessed(), 1256724000);
  EXPECT_EQ(archive.GetAt(1).GetSize(), 3);
}

TEST_F(PackageFormatTest, ANegativeSizeMeansNoContents) {
  RecordBytes negative;
  negative.size = -5;
  RecordBytes next;
  next.name = WideString(u"next");
  CTarArchive archive;
  ASSERT_TRUE(LoadBytes(archive, Package({negative, next})));
  ASSERT_EQ(archive.GetCount(), 2);
  // The stored number is kept as it was read, so GetSize can be negative and is no length until it
  // has been checked.
  EXPECT_EQ(archive.GetAt(0).GetSize(), -5);
  EXPECT_EQ(archive.GetAt(1).GetName(), u"next");
}

TEST_F(PackageFormatTest, EightBitStringsOfForeignWritersAreRead) {
  RecordBytes record;
  record.name = NarrowString("caf\xE9.txt");
  // In Windows-1252 the byte 80 is the euro sign, while in Latin-1 it is a control character, so
  // this folder tells the two code pages apart.
  record.folder = NarrowString("M\x80nzen\\");
  CTarArchive archive;
  ASSERT_TRUE(LoadBytes(archive, Package({record})));
  EXPECT_EQ(archive.GetAt(0).GetName(), u"café.txt");
  EXPECT_EQ(archive.GetAt(0).GetFolder(), u"M€nzen\\");
}

struct VersionCase {
  std::string header;
  bool bAccepted;
};

// GoogleTest finds this by its argument and prints the header as text in failure messages.
void PrintTo(const VersionCase& c, std::ostream* out) { *out << '"' << c.header << '"'; }

// A test name may hold only letters, digits and underscores, so "1.0" becomes "1_0". The index in
// front keeps names apart where headers end alike: the first and the sixth give "0_1_0" and
// "5_1_0". The header must have at least nine bytes, or substr throws.
std::string VersionName(const ::testing::TestParamInfo<VersionCase>& info) {
  std::string name = std::to_string(info.index) + "_";
  for (const char c : info.param.header.substr(9)) {
    name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  }
  return name;
}

class VersionRuleTest : public PackageFormatTest,
                        public ::testing::WithParamInterface<VersionCase> {};

// The last three bytes are read as a decimal number, and the cases that give 1 are accepted.
// Blanks and a plus sign may come first, and reading stops at what does not fit: "1,0" gives 1.
// "abc" gives 0 and "010" gives 10, not an octal 8, so both are refused.
TEST_P(VersionRuleTest, OnlyBytesNineToElevenDecide) {
  const auto& [header, bAccepted] = GetParam();
  // Guards the cases themselves: the one that starts with a zero byte has its length given by
  // hand.
  ASSERT_EQ(header.size(), 12u);
  RecordBytes record;
  record.contents = "abc";
  CTarArchive archive;
  EXPECT_EQ(LoadBytes(archive, Package({record}, header)), bAccepted);
  EXPECT_EQ(archive.GetCount(), bAccepted ? 1 : 0);
  // Accepted: the header keeps the bytes read; refused: the package's own.
  EXPECT_EQ(HeaderText(archive), bAccepted ? header : kOwnHeader);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Headers, VersionRuleTest,
    ::testing::Values(VersionCase{"QUARNTAR 1.0", true}, VersionCase{"QUARNTAR 1.1", false},
                      VersionCase{"QUARNTAR 2.0", false}, VersionCase{"QUARNTAR  1.", true},
                      VersionCase{"QUARNTAR 1  ", true}, VersionCase{"garbage!!1.0", true},
                      VersionCase{std::string("\0\xFF\x80QUARNT1.0", 12), true},
                      VersionCase{"QUARNTAR +1.", true}, VersionCase{"QUARNTAR 1e0", true},
                      VersionCase{"QUARNTAR 1,0", true}, VersionCase{"QUARNTAR .1e", false},
                      VersionCase{"QUARNTAR abc", false}, VersionCase{"QUARNTAR -1.", false},
                      VersionCase{"QUARNTAR 010", false}, VersionCase{"QUARNTAR \t01", true}),
    VersionName);
// clang-format on

TEST(TarHeaderTest, VersionIsTheDecimalNumberOfTheLastThreeBytes) {
  CTarHeader header;
  EXPECT_EQ(header.GetVersion(), 1.0);
  const std::string own = "QUARNTAR 1.0";
  EXPECT_TRUE(std::equal(own.begin(), own.end(), header.GetBytes().begin()));
}

TEST_F(PackageFormatTest, APackageCutAnywhereFailsAndLeavesNothing) {
  RecordBytes first;
  first.contents = SampleText(5000);
  first.folder = WideString(u"sub\\deeper\\");
  RecordBytes empty;
  empty.name = NarrowString("empty");
  RecordBytes last;
  last.contents = "z";
  // A header that is accepted but differs from the package's own, so the loop can see that a
  // failed load puts the own one back.
  const std::string whole = Package({first, empty, last}, "XXXXXXXX 1.0");

  CTarArchive archive;
  ASSERT_TRUE(LoadBytes(archive, whole));
  ASSERT_EQ(archive.GetCount(), 3);
  for (std::size_t length = 0; length < whole.size(); ++length) {
    // Each cut meets an archive with three entries and the foreign header. Without the reload, a
    // failed load that changed nothing would pass from the second round on.
    ASSERT_TRUE(LoadBytes(archive, whole)) << "reload before cutting at " << length;
    ASSERT_FALSE(LoadBytes(archive, whole.substr(0, length))) << "cut at " << length;
    ASSERT_EQ(archive.GetCount(), 0) << "cut at " << length;
    ASSERT_EQ(HeaderText(archive), kOwnHeader) << "cut at " << length;
  }
}

TEST_F(PackageFormatTest, ANegativeCountFails) {
  CTarArchive archive;
  EXPECT_FALSE(LoadBytes(archive, kOwnHeader + Hex("FF FF FF FF")));
  // The lowest 32-bit number, this time with a whole record behind it, so the failure cannot be
  // put down to the file ending after the count.
  EXPECT_FALSE(LoadBytes(archive, kOwnHeader + Hex("00 00 00 80") + RecordBytes{}.Bytes()));
  EXPECT_EQ(archive.GetCount(), 0);
}

TEST_F(PackageFormatTest, ADoubledMarkerInARecordFails) {
  RecordBytes record;
  // The marker FF FE FF stands where the length should follow the first one. It is not taken for
  // FF and a length of 65534, which LengthField writes in its long form for this reason.
  record.folder = Hex("FF FE FF FF FE FF 00");
  CTarArchive archive;
  EXPECT_FALSE(LoadBytes(archive, Package({record})));
  EXPECT_EQ(archive.GetCount(), 0);
}

}  // namespace
}  // namespace vorpa::test
