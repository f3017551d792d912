// What stood at a path before a call stays whole unless the call puts a
// complete file there: whatever is at an entry's path is replaced, never
// opened or written through; a failing codec or backup never spoils the file
// it would replace; a failed restore leaves no private folder. POSIX: pipes,
// hard and symbolic links.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>

#include "notify/notifications.h"
#include "pipeline_fixture.h"
#include "platform/file_faults.h"

namespace vorpa::test {
namespace {

namespace fs = std::filesystem;

// Native is made public here because the rows' arrange functions are plain lambdas outside the
// class and reach the scratch folder only through the fixture reference they are given.
class NothingLostTest : public PipelineTest {
 public:
  using PipelineTest::Native;

 protected:
  void SetUp() override {
    PipelineTest::SetUp();
    fs::create_directories(Native("target"));
    fs::create_directories(Native("outside"));
    WriteBytes(Native("outside/precious.png"), "NEW");  // the size of the entry
  }
  std::u16string Archive(const std::string& packageBytes) {
    return CompressedPackage(packageBytes, "day.pak.bz2");
  }
};

// One case: arrange puts something in the way at path, and runs when target and outside exist but
// before the package is built. The restore must then return result, and the entry's own contents
// are checked only where bWritten is true.
struct AtPathRow {
  const char* label;
  const char* path;  // of the entry, below the target
  std::function<void(NothingLostTest&)> arrange;
  std::int32_t result;
  bool bWritten;  // the entry's path holds the entry afterwards
};

class AtEntryPathTest : public NothingLostTest, public ::testing::WithParamInterface<AtPathRow> {};

TEST_P(AtEntryPathTest, ReplacedWholeOrRefusedNeverWrittenThrough) {
  const auto& row = GetParam();
  row.arrange(*this);
  const std::string path = row.path;
  // A path without a slash gives npos: "fifo.txt" has an empty folder and the whole text as its
  // name. For "out/precious.png" the slash is at 3, so the folder is "out/" and the name
  // "precious.png". The loop below then turns the folder into "out\", the separator that package
  // records use.
  const std::size_t slash = path.rfind('/');
  const std::u16string folder = slash == std::string::npos ? u"" : U16(path.substr(0, slash + 1));
  const std::u16string name = U16(path.substr(slash == std::string::npos ? 0 : slash + 1));
  std::u16string packageFolder = folder;
  for (char16_t& c : packageFolder) c = c == u'/' ? u'\\' : c;
  const std::string big = SampleText(1'000'000);  // more than a pipe holds
  const std::string contents = name.ends_with(u".png") ? std::string("NEW") : big;
  const auto archive = Archive(Package({FileRecord(name, contents, packageFolder)}));

  EXPECT_EQ(Restore(archive, Path("target")), row.result);
  // In the hard link row the entry is a million bytes long, so a write through the shared file
  // would show here. The count on the next line would also catch a new file, such as a temporary
  // one, placed beside it.
  EXPECT_EQ(ReadBytes(Native("outside/precious.png")), "NEW");
  EXPECT_EQ(std::distance(fs::directory_iterator(Native("outside")), {}), 1);
  if (row.bWritten) {
    const auto entry = Native("target/" + path);
    // symlink_status looks at the path itself without following a link, so neither a surviving
    // pipe nor a link to a regular file passes.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(entry)));
    EXPECT_TRUE(ReadBytes(entry) == contents);
    // A file written in place would still share its data with outside/precious.png and count 2.
    // One link proves that a new file took over the name.
    EXPECT_EQ(fs::hard_link_count(entry), 1u);
  }
  EXPECT_TRUE(TemporaryFilesBelow(m_folder).empty());
  EXPECT_TRUE(TempFolderIsEmpty());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Rows, AtEntryPathTest,
    ::testing::Values(
        AtPathRow{"pipe", "fifo.txt",
                  [](NothingLostTest& test) { ASSERT_EQ(::mkfifo(test.Native("target/fifo.txt").c_str(), 0600), 0); },
                  VORPA_OK, true},
        AtPathRow{"pipe_named_like_an_image", "x.png",
                  [](NothingLostTest& test) { ASSERT_EQ(::mkfifo(test.Native("target/x.png").c_str(), 0600), 0); },
                  VORPA_OK, true},
        AtPathRow{"hard_link_to_a_file_outside", "linked.txt",
                  [](NothingLostTest& test) {
                    WriteBytes(test.Native("outside/precious.png"), "NEW");
                    fs::create_hard_link(test.Native("outside/precious.png"), test.Native("target/linked.txt"));
                  },
                  VORPA_OK, true},
        AtPathRow{"image_behind_a_folder_link_that_leads_out", "out/precious.png",
                  [](NothingLostTest& test) {
                    // The file behind the link is an image of three bytes, as is the entry. A
                    // restore that followed the link would find an image of equal size and could
                    // pass it over with VORPA_OK, so the expected step 4 shows that the path
                    // itself is refused.
                    fs::create_directory_symlink(test.Native("outside"), test.Native("target/out"));
                  },
                  VORPA_STEP_4, false}),
    [](const auto& param_info) { return std::string(param_info.param.label); });
// clang-format on

TEST_F(NothingLostTest, ABackupNeverTouchesAUsersFileNamedLikeThePackage) {
  WriteBytes(Native("tree/a.txt"), "alpha");
  // The backup to "day" ends as day.pak.bz2, so day.pak is the obvious name for its intermediate
  // package and the one most likely to collide with a user's file.
  WriteBytes(Native("day.pak"), "the user's own");
  ASSERT_EQ(Backup(Path("tree"), Path("day")), VORPA_OK);
  EXPECT_EQ(ReadBytes(Native("day.pak")), "the user's own");
  EXPECT_TRUE(TemporaryFilesBelow(m_folder).empty());
}

TEST_F(NothingLostTest, AFailingCodecLeavesTheFileItWouldReplace) {
  WriteBytes(Native("a"), SampleText(100'000));
  WriteBytes(Native("a.bz2"), "an older archive");
  {
    // The first write fails. The inner block ends the fault before the later calls, which need
    // working writes again.
    platform::CScopedFileFault full(platform::FileOperation::kWrite, 1);
    EXPECT_EQ(CompressFile(ApiPath(Path("a"))), VORPA_STEP_2);
  }
  EXPECT_EQ(ReadBytes(Native("a.bz2")), "an older archive");

  WriteBytes(Native("b.bz2"), "no bzip2 data at all");
  WriteBytes(Native("b"), "kept");
  EXPECT_EQ(UncompressFile(ApiPath(Path("b.bz2"))), VORPA_STEP_2);
  EXPECT_EQ(ReadBytes(Native("b")), "kept");
  EXPECT_TRUE(TemporaryFilesBelow(m_folder).empty());
}

TEST_F(NothingLostTest, AFailedRestoreLeavesNoPrivateFolder) {
  // The text starts like a real bzip2 stream, so a look at the signature alone would not reject
  // it; the decoder has to fail on what follows.
  WriteBytes(Native("damaged.bz2"), "BZh91AY&SY not really");
  EXPECT_EQ(Restore(Path("damaged.bz2"), Path("target")), VORPA_STEP_2);
  // The package is cut to 20 bytes before it is compressed. Decompression therefore succeeds and
  // the loader is the one to fail, which gives step 3 where the damaged stream above gave step 2.
  const auto truncated =
      CompressedPackage(Package({FileRecord(u"a", "alpha")}).substr(0, 20), "truncated.pak.bz2");
  EXPECT_EQ(Restore(truncated, Path("target")), VORPA_STEP_3);
  EXPECT_TRUE(TempFolderIsEmpty());
}

}  // namespace
}  // namespace vorpa::test
