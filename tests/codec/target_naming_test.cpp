// Where the codec writes: ".bz2" rules when compressing, the last four
// characters dropped when decompressing.
#include <gtest/gtest.h>

#include <filesystem>

#include "codec/codec_texts.h"
#include "codec_fixture.h"
#include "platform/path.h"

namespace vorpa::test {
namespace {

// Runs the codec on small files in a scratch folder and checks which path it writes. Two tables
// drive two parameterised tests, one per direction: a row names a source, an optional target or
// folder, and the file expected to appear. The compression test also has the bzip2 tool verify the
// result; the decompression test compares the contents and the path the codec reports. A last test
// passes a bare relative name, for which it changes the current folder of the process.
struct CompressNaming {
  const char* label;
  const char* source;
  const char* target;  // null: none given
  const char* written;
};

class CompressNamingTest : public CodecTest,
                           public ::testing::WithParamInterface<CompressNaming> {};

TEST_P(CompressNamingTest, WritesTheExpectedFile) {
  const auto& c = GetParam();
  WriteBytes(Native(c.source), "data");
  CBZip2Codec codec;
  // The codec is handed a string_view, so the characters need a named string that outlives the
  // call. An absent target goes in as nullopt, not as the empty string held here.
  const std::u16string target = c.target ? Path(c.target) : u"";
  ASSERT_TRUE(codec.Compress(
      Path(c.source), c.target ? std::optional<std::u16string_view>(target) : std::nullopt, 9));
  EXPECT_TRUE(std::filesystem::exists(Native(c.written))) << c.written;
  // The exit status is the tool's verdict on the whole stream; the single quotes keep a path with
  // spaces one shell argument.
  EXPECT_EQ(Shell("bzip2 -t '" + Native(c.written).string() + "'"), 0);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, CompressNamingTest,
    ::testing::Values(CompressNaming{"plain", "a.txt", nullptr, "a.txt.bz2"},
                      CompressNaming{"already_bz2", "a.bz2", nullptr, "a.bz2.bz2"},
                      CompressNaming{"target_with_extension", "a", "x.bz2", "x.bz2"},
                      CompressNaming{"target_upper_case", "a", "x.BZ2", "x.BZ2.bz2"},
                      CompressNaming{"target_without_extension", "a", "x", "x.bz2"},
                      CompressNaming{"target_shorter_than_four", "a", "bz2", "bz2.bz2"},
                      CompressNaming{"target_is_the_extension", "a", ".bz2", ".bz2"}),
    [](const auto& info) { return std::string(info.param.label); });
// clang-format on

int RegularFilesIn(const std::filesystem::path& folder) {
  int count = 0;
  for (const auto& item : std::filesystem::recursive_directory_iterator(folder)) {
    // A bool adds 0 or 1, so folders met on the way, such as an empty out, do not count.
    count += item.is_regular_file();
  }
  return count;
}

struct DecompressNaming {
  const char* label;
  const char* source;
  const char* folder;   // relative to the scratch folder; null: none given
  const char* written;  // null: nothing can be written, the target is a folder
};

class DecompressNamingTest : public CodecTest,
                             public ::testing::WithParamInterface<DecompressNaming> {};

TEST_P(DecompressNamingTest, WritesTheExpectedFile) {
  const auto& c = GetParam();
  std::filesystem::create_directory(Native("out"));
  // Needed for abcd/xy, whose folder must exist before the source can be written; for the other
  // rows the parent is there already.
  std::filesystem::create_directories(Native(c.source).parent_path());
  WriteBytes(Native(c.source), CompressInMemory("data"));
  CBZip2Codec codec;
  std::u16string folder = c.folder ? Path(c.folder) : u"";
  // Appends the backslash by hand, so the codec sees one at the end whatever Path makes of it.
  if (c.folder && std::string(c.folder).ends_with("\\")) folder = Path("out") + u"\\";
  const bool ok = codec.Decompress(
      Path(c.source), c.folder ? std::optional<std::u16string_view>(folder) : std::nullopt);
  // In these rows no file name is left: abcd less four characters is empty, and abc and xy are
  // shorter than four.
  if (!c.written) {
    EXPECT_FALSE(ok);
    EXPECT_EQ(ErrorTexts(), std::vector<std::u16string>{codec_texts::kTargetNotOpened});
    EXPECT_TRUE(codec.GetTargetPath().empty());
    EXPECT_EQ(RegularFilesIn(m_folder), 1) << "nothing written beside the source";
    return;
  }
  ASSERT_TRUE(ok);
  EXPECT_EQ(ReadBytes(Native(c.written)), "data");
  // Full paths are compared because two spellings may differ while naming the same file.
  EXPECT_EQ(platform::FullPathOf(codec.GetTargetPath()), platform::FullPathOf(Path(c.written)));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, DecompressNamingTest,
    ::testing::Values(DecompressNaming{"next_to_source", "a.txt.bz2", nullptr, "a.txt"},
                      DecompressNaming{"any_four_dropped", "a.txt.zzz", nullptr, "a.txt"},
                      DecompressNaming{"into_folder", "a.txt.bz2", "out", "out/a.txt"},
                      DecompressNaming{"into_folder_with_backslash", "a.txt.bz2", "out\\",
                                       "out/a.txt"},
                      DecompressNaming{"four_characters_next_to_source", "abcd", nullptr, nullptr},
                      DecompressNaming{"four_characters_into_folder", "abcd", "out", nullptr},
                      DecompressNaming{"three_characters_into_folder", "abc", "out", nullptr},
                      // "abcd\\xy" less four would be "abc", beside the folder abcd.
                      DecompressNaming{"short_name_in_a_folder", "abcd/xy", nullptr, nullptr}),
    [](const auto& info) { return std::string(info.param.label); });
// clang-format on

TEST_F(CodecTest, RelativeSourceIsResolvedForTheTarget) {
  WriteBytes(Native("r.txt.bz2"), CompressInMemory("relative"));
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(m_folder);
  CBZip2Codec codec;
  const bool ok = codec.Decompress(u"r.txt.bz2", std::nullopt);
  // The current folder belongs to the whole process and ASSERT_TRUE returns at once on failure, so
  // it is put back before the check.
  std::filesystem::current_path(previous);
  ASSERT_TRUE(ok);
  EXPECT_EQ(ReadBytes(Native("r.txt")), "relative");
}

}  // namespace
}  // namespace vorpa::test
