// Extracting one entry below a target folder: where it may go, what it
// refuses, links already inside the target, and the notification.
#include <algorithm>

#include <gtest/gtest.h>

#include "notify/notifications.h"
#include "package/placement.h"
#include "package/tar_archive.h"
#include "package_bytes.h"
#include "platform/file.h"
#include "platform/path.h"
#include "platform/text.h"
#include "support/recording_window.h"
#include "support/scratch_folder.h"

namespace vorpa::test {
namespace {

namespace fs = std::filesystem;

struct PlacementCase {
  const char* label;
  std::u16string name;
  std::u16string folder;
  Placement colonSyntax;  // Windows: a colon is drive or stream syntax
  Placement colonPlain;   // POSIX: a colon is an ordinary character
};

void PrintTo(const PlacementCase& c, std::ostream* out) { *out << c.label; }

const PlacementCase kPlacements[] = {
    {"Plain", u"a.txt", u"", Placement::kInside, Placement::kInside},
    {"InSubFolders", u"a.txt", u"sub\\deeper\\", Placement::kInside, Placement::kInside},
    {"FolderWithoutTrailingSeparator", u"a.txt", u"sub", Placement::kInside, Placement::kInside},
    {"DotsInsideNames", u"..a..", u"...\\.x\\", Placement::kInside, Placement::kInside},
    {"EmptyName", u"", u"", Placement::kEmptyName, Placement::kEmptyName},
    {"DotName", u".", u"", Placement::kDotName, Placement::kDotName},
    {"DotDotName", u"..", u"sub\\", Placement::kDotName, Placement::kDotName},
    {"BackslashInName", u"a\\b", u"", Placement::kSeparatorInName, Placement::kSeparatorInName},
    {"SlashInName", u"a/b", u"", Placement::kSeparatorInName, Placement::kSeparatorInName},
    {"ColonInName", u"10:30.txt", u"", Placement::kColonInName, Placement::kInside},
    {"StreamName", u"a.txt:secret", u"", Placement::kColonInName, Placement::kInside},
    {"RootedByBackslash", u"a.txt", u"\\etc\\", Placement::kRootedFolder, Placement::kRootedFolder},
    {"RootedBySlash", u"a.txt", u"/etc/", Placement::kRootedFolder, Placement::kRootedFolder},
    {"DriveFolder", u"a.txt", u"C:\\x\\", Placement::kColonInFolder, Placement::kInside},
    {"ColonInFolder", u"a.txt", u"sub\\10:30\\", Placement::kColonInFolder, Placement::kInside},
    {"DotDotLevel", u"a.txt", u"sub\\..\\..\\", Placement::kDotLevelInFolder,
     Placement::kDotLevelInFolder},
    {"DotDotFirst", u"a.txt", u"..\\", Placement::kDotLevelInFolder, Placement::kDotLevelInFolder},
    {"DotDotAfterSlash", u"a.txt", u"sub/..", Placement::kDotLevelInFolder,
     Placement::kDotLevelInFolder},
    {"DotLevel", u"a.txt", u"sub\\.\\", Placement::kDotLevelInFolder, Placement::kDotLevelInFolder},
    {"LoneDotFolder", u"a.txt", u".", Placement::kDotLevelInFolder, Placement::kDotLevelInFolder},
};

// A path the library reported, as the system spells it.
std::string NativeOf(std::u16string path) {
  std::replace(path.begin(), path.end(), u'\\', u'/');
  return platform::Utf16ToUtf8Lossy(path);
}

class PlacementTest : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(PlacementTest, NamedReasonUnderEitherColonRule) {
  const auto& c = GetParam();
  EXPECT_EQ(CheckPlacement(c.name, c.folder, true), c.colonSyntax);
  EXPECT_EQ(CheckPlacement(c.name, c.folder, false), c.colonPlain);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlacementTest, ::testing::ValuesIn(kPlacements),
                         [](const auto& param_info) {
                           return std::string(param_info.param.label);
                         });

class ExtractTest : public ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    fs::create_directory(Native("target"));
    fs::create_directory(Native("outside"));
    m_window.ListenToAll();
  }

  // Loads a one-entry package written by hand, as a foreign one would be.
  const CTarEntry& Entry(std::u16string_view name, std::u16string_view folder,
                         const std::string& contents = "abc") {
    WriteBytes(Native("in.pak"), Package({FileRecord(name, contents, folder)}));
    EXPECT_TRUE(m_archive.LoadFromFile(Path("in.pak")));
    return m_archive.GetAt(0);
  }

  std::vector<std::u16string> Extracted() const {
    std::vector<std::u16string> paths;
    for (const auto& r : m_window.OfKind(WM_TAR_FILE_EXTRACTED)) paths.push_back(r.text);
    return paths;
  }

  std::size_t CountBelow(const std::string& folder) const {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& item : fs::recursive_directory_iterator(Native(folder))) {
      ++count;
    }
    return count;
  }

  CTarArchive m_archive;
  CRecordingWindow m_window;
};

class ExtractPlacementTest : public ExtractTest,
                             public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(ExtractPlacementTest, WritesExactlyWhatThePlatformRuleAccepts) {
  const auto& c = GetParam();
  const Placement expected = platform::ColonIsPathSyntax() ? c.colonSyntax : c.colonPlain;
  const bool bWritten = Entry(c.name, c.folder).Extract(Path("target"), true);
  EXPECT_EQ(bWritten, expected == Placement::kInside);
  EXPECT_EQ(CountBelow("outside"), 0u);
  if (!bWritten) {
    EXPECT_EQ(CountBelow("target"), 0u) << "a refused entry created something";
    EXPECT_TRUE(Extracted().empty());
  } else {
    ASSERT_EQ(Extracted().size(), 1u);
    EXPECT_EQ(ReadBytes(NativeOf(Extracted()[0])), "abc");
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ExtractPlacementTest, ::testing::ValuesIn(kPlacements),
                         [](const auto& param_info) {
                           return std::string(param_info.param.label);
                         });

TEST_F(ExtractTest, WritesBelowTheTargetWithOrWithoutItsSeparator) {
  const CTarEntry& entry = Entry(u"a.txt", u"sub\\deeper\\");
  ASSERT_TRUE(entry.Extract(Path("target"), true));
  ASSERT_TRUE(entry.Extract(Path("target") + u"\\", true));
  const std::u16string expected = Path("target/sub/deeper/a.txt");
  std::u16string backslashed = expected;
  std::replace(backslashed.begin(), backslashed.end(), u'/', u'\\');
  EXPECT_EQ(Extracted(), (std::vector<std::u16string>{backslashed, backslashed}));
  EXPECT_EQ(ReadBytes(Native("target/sub/deeper/a.txt")), "abc");
}

TEST_F(ExtractTest, AFileOfThePackedFolderItselfLandsInTheTarget) {
  ASSERT_TRUE(Entry(u"top.txt", u"").Extract(Path("target"), false));
  EXPECT_EQ(ReadBytes(Native("target/top.txt")), "abc");
}

TEST_F(ExtractTest, AFolderWithoutTrailingBackslashStillGetsOne) {
  ASSERT_TRUE(Entry(u"a.txt", u"sub").Extract(Path("target"), true));
  EXPECT_EQ(ReadBytes(Native("target/sub/a.txt")), "abc");
}

TEST_F(ExtractTest, WithoutCreatingFoldersAMissingOneFailsAtTheOpen) {
  EXPECT_FALSE(Entry(u"a.txt", u"sub\\").Extract(Path("target"), false));
  EXPECT_FALSE(fs::exists(Native("target/sub")));
  EXPECT_TRUE(Extracted().empty());
  fs::create_directory(Native("target/sub"));
  EXPECT_TRUE(m_archive.GetAt(0).Extract(Path("target"), false));
}

TEST_F(ExtractTest, ReplacesAnExistingFileAndTakesTheTimeOfNow) {
  WriteBytes(Native("target/a.txt"), "a much longer old file");
  const auto before = fs::file_time_type::clock::now() - std::chrono::seconds(2);
  const CTarEntry& entry = Entry(u"a.txt", u"");
  ASSERT_TRUE(entry.Extract(Path("target"), true));
  EXPECT_EQ(ReadBytes(Native("target/a.txt")), "abc");
  EXPECT_GT(fs::last_write_time(Native("target/a.txt")), before);  // not 2009
}

TEST_F(ExtractTest, AnEmptyEntryGivesAnEmptyFileAndItsNotification) {
  WriteBytes(Native("empty"), "");
  CTarEntry entry;
  ASSERT_TRUE(entry.Capture(Path("empty"), u""));
  ASSERT_TRUE(entry.Extract(Path("target"), true));
  EXPECT_TRUE(fs::exists(Native("target/empty")));
  EXPECT_EQ(fs::file_size(Native("target/empty")), 0u);
  EXPECT_EQ(Extracted().size(), 1u);
}

TEST_F(ExtractTest, AnEntryWithoutItsContentsIsNotWritten) {
  WriteBytes(Native("held"), "contents");
  platform::CFile writer;
  ASSERT_TRUE(writer.CreateForWriting(Path("held"), platform::ShareMode::kReadWrite));
  writer.Write("contents", 8);
  CTarEntry entry;
  ASSERT_FALSE(entry.Capture(Path("held"), u""));  // sized, but holds nothing
  EXPECT_FALSE(entry.Extract(Path("target"), true));
  EXPECT_EQ(CountBelow("target"), 0u);
}

TEST_F(ExtractTest, AFileThatAnotherHandleHoldsWithoutSharingIsNotWritten) {
  WriteBytes(Native("target/a.txt"), "kept");
  platform::CFile holder;
  ASSERT_TRUE(holder.OpenForReading(Path("target/a.txt"), platform::ShareMode::kNone));
  EXPECT_FALSE(Entry(u"a.txt", u"").Extract(Path("target"), true));
  holder.Close();  // on Windows the OS keeps every reader out until then
  EXPECT_EQ(ReadBytes(Native("target/a.txt")), "kept");
}

struct LinkCase {
  const char* label;
  const char* link;    // inside the target
  const char* points;  // relative to the scratch folder
  std::u16string name;
  std::u16string folder;
  bool bReplaced = false;  // a link at the entry's own path goes, as tar replaces it
};

void PrintTo(const LinkCase& c, std::ostream* out) { *out << c.label; }

class ExtractThroughLinkTest : public ExtractTest,
                               public ::testing::WithParamInterface<LinkCase> {};

TEST_P(ExtractThroughLinkTest, NeverLeavesTheTarget) {
  const auto& c = GetParam();
  WriteBytes(Native("outside/victim"), "precious");
  fs::create_directories(Native(std::string("target/") + c.link).parent_path());
  const auto link = Native(std::string("target/") + c.link);
  fs::create_symlink(Native(c.points), link);
  EXPECT_EQ(Entry(c.name, c.folder).Extract(Path("target"), true), c.bReplaced);
  EXPECT_EQ(ReadBytes(Native("outside/victim")), "precious");
  EXPECT_EQ(CountBelow("outside"), 1u);
  if (c.bReplaced) {
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(link))) << "the link itself is replaced";
    EXPECT_EQ(ReadBytes(link), "abc");
  } else {
    EXPECT_TRUE(Extracted().empty());
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Links, ExtractThroughLinkTest,
    ::testing::Values(LinkCase{"FolderLink", "escape", "outside", u"victim", u"escape\\"},
                      LinkCase{"FolderLinkDeeper", "sub/escape", "outside", u"new.txt",
                               u"sub\\escape\\deeper\\"},
                      LinkCase{"FileLink", "victim", "outside/victim", u"victim", u"", true},
                      LinkCase{"FileLinkInSubFolder", "sub/victim", "outside/victim", u"victim",
                               u"sub\\", true},
                      LinkCase{"DanglingFileLink", "fresh", "outside/fresh", u"fresh", u"", true},
                      LinkCase{"LinkToTheTargetItself", "self", "target", u"a.txt", u"self\\"}),
    [](const auto& param_info) { return std::string(param_info.param.label); });
// clang-format on

TEST_F(ExtractTest, ATargetReachedThroughALinkIsTheCallersChoice) {
  fs::create_directory_symlink(Native("target"), Native("via-link"));
  ASSERT_TRUE(Entry(u"a.txt", u"sub\\").Extract(Path("via-link"), true));
  EXPECT_EQ(ReadBytes(Native("target/sub/a.txt")), "abc");
}

}  // namespace
}  // namespace vorpa::test
