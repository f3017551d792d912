// UncompressTarBZip end to end: where the temporary package goes, the image
// rule, failed entries, hostile packages and every failing step.
#include <gtest/gtest.h>

#include <functional>

#include "interface/restore_pipeline.h"
#include "notify/notifications.h"
#include "package/package_bytes.h"
#include "pipeline_fixture.h"
#include "platform/file.h"
#include "platform/file_faults.h"
#include "platform/text.h"

namespace vorpa::test {
namespace {

// The helpers are public because the failure rows build their archives in lambdas outside the
// class.
class RestoreTest : public PipelineTest {
 public:
  void SetUp() override {
    PipelineTest::SetUp();
    std::filesystem::create_directory(Native("target"));
  }
  std::u16string Archive(const std::string& packageBytes, const std::string& name = "day.pak.bz2") {
    return CompressedPackage(packageBytes, name);
  }
  std::int32_t RestoreInto(const std::u16string& archive) {
    return Restore(archive, Path("target"));
  }
  // Counts the messages since the listener was last cleared. Archive clears it, so a test that
  // builds its archive first counts only its own restores.
  std::size_t Extracted() const { return listener.OfKind(WM_TAR_FILE_EXTRACTED).size(); }
  using PipelineTest::Native;
  using PipelineTest::Path;
};

TEST_F(RestoreTest, ArchiveSpelledWithSlashesOrBackslashesRestoresAlike) {
  // The entry's folder is stored with a backslash in both runs; only the spelling of the archive
  // path differs. On POSIX a backslash is an ordinary character in a file name, so the second run
  // works only if the library converts it.
  const auto archive = Archive(Package({FileRecord(u"a.txt", "alpha", u"sub\\")}));
  std::u16string backslashed = archive;
  for (auto& c : backslashed) {
    if (c == u'/') c = u'\\';
  }
  ASSERT_EQ(RestoreInto(archive), VORPA_OK);
  EXPECT_EQ(ReadBytes(Native("target/sub/a.txt")), "alpha");
  // Without this removal the file from the first run would satisfy the last check even if the
  // second restore wrote nothing.
  std::filesystem::remove_all(Native("target/sub"));
  ASSERT_EQ(RestoreInto(backslashed), VORPA_OK);
  EXPECT_EQ(ReadBytes(Native("target/sub/a.txt")), "alpha");
  EXPECT_TRUE(TempFolderIsEmpty());
}

TEST_F(RestoreTest, ArchiveNotEndingInBz2LosesItsLastFourCharactersAllTheSame) {
  // Less its last four characters "backup.data" is "backup.", still a usable name for the
  // temporary package. The failure rows hold the opposite case, "abcd", where nothing remains.
  const auto archive = Archive(Package({FileRecord(u"b.txt", "beta")}), "backup.data");
  ASSERT_EQ(RestoreInto(archive), VORPA_OK);
  EXPECT_EQ(ReadBytes(Native("target/b.txt")), "beta");
  EXPECT_TRUE(TempFolderIsEmpty());
}

TEST_F(RestoreTest, TwoRestoresOfSameNamedArchivesNeverShareATemporaryFile) {
  std::filesystem::create_directories(Native("one"));
  std::filesystem::create_directories(Native("two"));
  // Both archives have the same file name in different folders, so a temporary name made from the
  // file name alone would be day.pak for both.
  const auto first = Archive(Package({FileRecord(u"x.txt", "first")}), "one/day.pak.bz2");
  const auto second = Archive(Package({FileRecord(u"x.txt", "second")}), "two/day.pak.bz2");
  // A file an intruder left where a shared temporary package would lie.
  WriteBytes(Native("tmp/day.pak"), "planted");
  ASSERT_EQ(RestoreInto(first), VORPA_OK);
  EXPECT_EQ(ReadBytes(Native("target/x.txt")), "first");
  ASSERT_EQ(RestoreInto(second), VORPA_OK);
  EXPECT_EQ(ReadBytes(Native("target/x.txt")), "second");
  // The planted file stays in the temporary folder, which is why this test does not ask for that
  // folder to be empty.
  EXPECT_EQ(ReadBytes(Native("tmp/day.pak")), "planted") << "not ours to touch";
}

// One case of the image rule. The entry always holds the three bytes "NEW"; existing says what
// stands at its path beforehand, and bSkipped whether that file must survive a successful restore.
struct ImageRow {
  const char* label;
  const char16_t* name;
  enum class Existing { kSameSize, kOtherSize, kMissing, kHeldExclusively } existing;
  bool bSkipped;
};

class ImageRuleTest : public RestoreTest, public ::testing::WithParamInterface<ImageRow> {};

// The rows show that the ending counts without regard to case or a dot: "A.Bmp" and "xpng" are
// images, "photo.jpeg" and "notes.txt" are not. Only an image with a file of equal size is passed
// over; one that is missing or of another size is extracted.
TEST_P(ImageRuleTest, SkipsOnlyImagesWhoseFileHasTheSameSize) {
  using Existing = ImageRow::Existing;
  const auto& row = GetParam();
  const std::string native = platform::Utf16ToUtf8Lossy(row.name);
  // Held: of another size, so that the status sends it on to an extraction
  // that the holder keeps out.
  const bool bLonger =
      row.existing == Existing::kOtherSize || row.existing == Existing::kHeldExclusively;
  // "old, longer" has 11 bytes against the entry's 3, while "OLD" has 3 as well. Equal size with
  // different contents is what tells a skipped file from a rewritten one.
  const std::string existing = bLonger ? "old, longer" : "OLD";
  if (row.existing != Existing::kMissing) WriteBytes(Native("target/" + native), existing);
  platform::CFile holder;
  if (row.existing == Existing::kHeldExclusively) {
    // The holder stays open during the restore. If this open failed, the row would test an
    // ordinary overwrite, so the test stops here instead.
    ASSERT_TRUE(holder.OpenForReading(Path("target/" + native), platform::ShareMode::kNone));
  }

  // The archive is built as the argument, before the restore starts, and building it clears the
  // listener. Extracted below therefore counts this restore alone.
  const std::int32_t result = RestoreInto(Archive(Package({FileRecord(row.name, "NEW")})));
  holder.Close();  // on Windows the OS keeps even this test's reader out while it is open
  const std::string now = ReadBytes(Native("target/" + native));
  if (row.bSkipped) {
    EXPECT_EQ(result, VORPA_OK);
    EXPECT_EQ(now, existing) << "left as it is, though its contents differ";
    // A skipped image counts as success but sends no message of an extracted file.
    EXPECT_EQ(Extracted(), 0u);
  } else if (row.existing == Existing::kHeldExclusively) {
    EXPECT_EQ(result, VORPA_STEP_4) << "looked at, of another size, then not writable";
    EXPECT_EQ(now, existing);
  } else {
    EXPECT_EQ(result, VORPA_OK);
    EXPECT_EQ(now, "NEW");
    EXPECT_EQ(Extracted(), 1u);
  }
}

using Existing = ImageRow::Existing;
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, ImageRuleTest,
    ::testing::Values(ImageRow{"bmp_mixed_case_same_size", u"A.Bmp", Existing::kSameSize, true},
                      ImageRow{"png_same_size", u"shot.png", Existing::kSameSize, true},
                      ImageRow{"name_ending_in_png_without_dot", u"xpng", Existing::kSameSize, true},
                      ImageRow{"jpeg_is_no_image", u"photo.jpeg", Existing::kSameSize, false},
                      ImageRow{"text_is_no_image", u"notes.txt", Existing::kSameSize, false},
                      ImageRow{"png_other_size", u"shot.png", Existing::kOtherSize, false},
                      ImageRow{"png_missing", u"shot.png", Existing::kMissing, false},
                      ImageRow{"png_held_by_another_handle", u"shot.png",
                               Existing::kHeldExclusively, false}),
    [](const auto& param_info) { return std::string(param_info.param.label); });
// clang-format on

TEST_F(RestoreTest, FailedEntriesAreBeepedReportedForASecondAndTheRestExtracted) {
  // A file cannot replace a folder of the same name, so exactly this entry fails.
  std::filesystem::create_directory(Native("target/a.txt"));  // a folder where a file must go
  const auto archive =
      Archive(Package({FileRecord(u"ok.txt", "fine"), FileRecord(u"a.txt", "blocked")}));
  EXPECT_EQ(RestoreInto(archive), VORPA_STEP_4);
  EXPECT_EQ(ReadBytes(Native("target/ok.txt")), "fine");
  EXPECT_EQ(beeps, 1);
  // The fixture's pause only records its length, so the second is checked without being waited
  // for.
  EXPECT_EQ(pauses, std::vector<std::uint32_t>{1000});
  EXPECT_TRUE(TempFolderIsEmpty()) << "the temporary package is removed";
}

// A plain TEST, since the text depends on the list alone and needs no scratch folder. One failed
// name is spelled out; from two on only the number appears, and 12 shows that it may have two
// digits.
TEST(FailedEntriesTextTest, NamesOneAndCountsMore) {
  EXPECT_EQ(FailedEntriesText({u"a.txt"}), u"Error: a.txt");
  EXPECT_EQ(FailedEntriesText({u"a", u"b", u"c"}), u"File Write Error: 3");
  EXPECT_EQ(FailedEntriesText(std::vector<std::u16string>(12, u"x")), u"File Write Error: 12");
}

// Three entries give three beeps, so the signal belongs to the entry and not to the restore. The
// missing target is not created on the way.
TEST_F(RestoreTest, MissingTargetFolderFailsEveryEntry) {
  const auto archive =
      Archive(Package({FileRecord(u"a", "1"), FileRecord(u"b", "2"), FileRecord(u"c", "3")}));
  EXPECT_EQ(Restore(archive, Path("nowhere")), VORPA_STEP_4);
  EXPECT_EQ(beeps, 3);
  EXPECT_FALSE(std::filesystem::exists(Native("nowhere")));
}

// Three ways out of the target: a folder that climbs to its parent, a folder that starts at the
// root, and a name that is itself "..". The good entry comes last, below two folders that do not
// exist yet, so it also shows that the restore goes on after failures and creates folders as
// needed.
TEST_F(RestoreTest, HostileEntriesFailAloneAndWriteNothingOutside) {
  const auto archive = Archive(Package({
      FileRecord(u"escape.txt", "x", u"..\\"),
      FileRecord(u"rooted.txt", "x", u"\\tmp\\"),
      FileRecord(u"..", "x"),
      FileRecord(u"fine.txt", "kept", u"deep\\er\\"),
  }));
  EXPECT_EQ(RestoreInto(archive), VORPA_STEP_4);
  EXPECT_EQ(beeps, 3);
  EXPECT_EQ(ReadBytes(Native("target/deep/er/fine.txt")), "kept");
  // One step up from target is the scratch folder, so this is where the climbing entry would have
  // landed; the rooted one would have gone to the system's /tmp.
  EXPECT_FALSE(std::filesystem::exists(Native("escape.txt")));
  EXPECT_FALSE(std::filesystem::exists("/tmp/rooted.txt"));
}

// The entry's path is harmless as text and leaves the target only through the link on disk, so a
// check of the stored name alone would let it pass.
TEST_F(RestoreTest, AnEntryThroughASymbolicLinkInTheTargetFailsAlone) {
  std::filesystem::create_directory(Native("outside"));
  std::filesystem::create_directory_symlink(Native("outside"), Native("target/link"));
  const auto archive = Archive(Package({
      FileRecord(u"through-link.txt", "x", u"link\\"),
      FileRecord(u"fine.txt", "kept"),
  }));
  EXPECT_EQ(RestoreInto(archive), VORPA_STEP_4);
  EXPECT_EQ(beeps, 1);
  EXPECT_EQ(ReadBytes(Native("target/fine.txt")), "kept");
  EXPECT_TRUE(std::filesystem::is_empty(Native("outside")));
}

// A restore that must end before the first entry. The archive function gets the running test, so
// it can write its input into that test's scratch folder.
struct RestoreFailureRow {
  const char* label;
  std::function<std::u16string(RestoreTest&)> archive;
  std::int32_t result;
};

class RestoreFailureTest : public RestoreTest,
                           public ::testing::WithParamInterface<RestoreFailureRow> {};

// These rows fail before extraction begins. That is why the target must stay empty and no beep is
// heard: beeps belong to failed entries, not to a failed step. The count of open files also
// catches a handle kept on an early return.
TEST_P(RestoreFailureTest, ReturnsTheStepsCodeAndLeavesItsFiles) {
  const auto& row = GetParam();
  const std::u16string archive = row.archive(*this);
  EXPECT_EQ(RestoreInto(archive), row.result);
  EXPECT_TRUE(std::filesystem::is_empty(Native("target"))) << "no entry written";
  EXPECT_TRUE(TempFolderIsEmpty()) << "the private folder goes with all it holds";
  EXPECT_EQ(platform::OpenFileCount(), 0);
  EXPECT_EQ(beeps, 0);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Rows, RestoreFailureTest,
    ::testing::Values(
        RestoreFailureRow{"blank_archive_path", [](RestoreTest&) { return std::u16string(u"  "); },
                          VORPA_EMPTY_PATH},
        RestoreFailureRow{"missing_archive",
                          [](RestoreTest& test) { return test.Path("missing.pak.bz2"); }, VORPA_STEP_2},
        // What the codec wrote of the temporary package goes with its folder.
        RestoreFailureRow{"not_bzip2",
                          [](RestoreTest& test) {
                            WriteBytes(test.Native("zip.pak.bz2"), "PK\x03\x04 not bzip2");
                            return test.Path("zip.pak.bz2");
                          },
                          VORPA_STEP_2},
        // Less four characters nothing of the name is left for the package.
        RestoreFailureRow{"archive_name_of_four_characters",
                          [](RestoreTest& test) {
                            // The archive itself is sound, so the name alone causes the failure.
                            return test.Archive(Package({FileRecord(u"a", "1")}), "abcd");
                          },
                          VORPA_STEP_2},
        RestoreFailureRow{"wrong_version",
                          [](RestoreTest& test) {
                            // Only the version text differs from a good package. Decompression
                            // succeeds and the loader refuses the result, hence step 3.
                            return test.Archive(Package({FileRecord(u"a", "1")}, "QUARNTAR 2.0"));
                          },
                          VORPA_STEP_3},
        RestoreFailureRow{"package_ends_too_early",
                          [](RestoreTest& test) {
                            const std::string bytes = Package({FileRecord(u"a", "12345")});
                            // The last two bytes go before compression, so the bzip2 stream is
                            // complete and only the loader can notice the loss.
                            return test.Archive(bytes.substr(0, bytes.size() - 2));
                          },
                          VORPA_STEP_3}),
    [](const auto& param_info) { return std::string(param_info.param.label); });
// clang-format on

}  // namespace
}  // namespace vorpa::test
