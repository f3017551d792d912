// bzip2's command line: which of the two command lines a run takes, the
// options in any order and bundled, the names the program runs under, and
// the names decompressed outputs get.
#include <gtest/gtest.h>

#include <functional>

#include "cli/bzip2_command_line.h"
#include "cli/bzip2_names.h"

namespace vorpa::cli {
namespace {

using Strings = std::vector<std::string>;
using L = const Bzip2CommandLine&;

// One row: the arguments without the program's name, and whether they belong to the tool's own
// command line (true) or to bzip2's (false). The label becomes part of the test's name, so it has
// to be unique in its table and made of letters, digits and underscores.
struct WhichCase {
  const char* label;
  Strings arguments;
  bool bTool;
};

// The rows turn on which word counts as the first operand. In {"-T", "list", "a"} the word "list"
// is the value of -T, so "a" comes first and the run is bzip2's; in {"a", "compress"} the command
// word comes too late to count. After "--" even "compress" is a file.
class WhichTest : public ::testing::TestWithParam<WhichCase> {};

TEST_P(WhichTest, ChoosesTheCommandLine) {
  EXPECT_EQ(IsToolCommandLine(GetParam().arguments), GetParam().bTool);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, WhichTest,
    ::testing::Values(
        WhichCase{"nothing_is_a_filter", {}, false},
        WhichCase{"a_command_word", {"compress", "a"}, true},
        WhichCase{"options_before_the_command_word", {"-q", "-T", "2", "--threads=3", "-f", "restore", "a", "b"}, true},
        WhichCase{"a_value_that_looks_like_a_command", {"-T", "list", "a"}, false},
        WhichCase{"help_and_version", {"--help"}, true},
        WhichCase{"version", {"--version"}, true},
        WhichCase{"files", {"a", "compress"}, false},
        WhichCase{"bzip2_options", {"-dc", "x.bz2"}, false},
        WhichCase{"a_lone_dash", {"-"}, false},
        WhichCase{"dash_dash_then_a_command_word_is_a_file", {"--", "compress"}, false},
        WhichCase{"test_word", {"-v", "test", "a.bz2"}, true}),
    [](const auto& param_info) { return std::string(param_info.param.label); });
// clang-format on

struct Bzip2ParseCase {
  // Becomes the test's name, under the same limits as in WhichCase.
  const char* label;
  // The name the program was started under, with or without a path; for "vbunzip2" and "vbzcat" it
  // sets the mode that holds until an option changes it.
  const char* program;
  Strings arguments;
  std::function<bool(L)> holds;  // nullptr: a usage error
};

// Several rows give an option more than once to pin down which one wins: {"-T", "3", "-n4", "-kT",
// "5"} sets the threads to 3, then 4, then 5, and expects 5. The level is less plain: {"-s9"}
// expects 2 although the 9 comes after the s, while {"-ds"} leaves it at 9.
class Bzip2ParseTest : public ::testing::TestWithParam<Bzip2ParseCase> {};

TEST_P(Bzip2ParseTest, Parses) {
  const auto& c = GetParam();
  const Bzip2CommandLine line = ParseBzip2CommandLine(c.program, c.arguments);
  // A std::function made from nullptr tests as false, which marks the rows that must be refused.
  // Their message only has to be non-empty, so its wording can change freely.
  if (!c.holds) {
    EXPECT_NE(line.error, "");
    return;
  }
  // Stops here on an unexpected error and prints its text; going on would only add that the
  // predicate failed.
  ASSERT_EQ(line.error, "");
  // The predicate folds its conditions into one bool, so a failure names the row but not which
  // condition broke.
  EXPECT_TRUE(c.holds(line));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, Bzip2ParseTest,
    ::testing::Values(
        Bzip2ParseCase{"defaults", "vorpa", {"a"}, [](L l) { return l.mode == Bzip2Mode::kCompress && l.nLevel == 9 && !l.bKeep && !l.bStdout && l.nThreads == 0 && l.operands == Strings{"a"}; }},
        Bzip2ParseCase{"bundle_decompress_stdout", "vorpa", {"-dc", "a.bz2"}, [](L l) { return l.mode == Bzip2Mode::kDecompress && l.bStdout; }},
        Bzip2ParseCase{"bundle_keep_force_level", "vorpa", {"-kf9", "a"}, [](L l) { return l.bKeep && l.bForce && l.nLevel == 9; }},
        Bzip2ParseCase{"options_after_operands_last_mode_wins", "vorpa", {"a", "-d", "b", "-z"}, [](L l) { return l.mode == Bzip2Mode::kCompress && l.operands == Strings{"a", "b"}; }},
        Bzip2ParseCase{"test", "vorpa", {"-tq", "a.bz2"}, [](L l) { return l.mode == Bzip2Mode::kTest && l.bQuiet; }},
        Bzip2ParseCase{"fast_and_best", "vorpa", {"--best", "--fast"}, [](L l) { return l.nLevel == 1 && l.operands.empty(); }},
        Bzip2ParseCase{"long_options", "vorpa", {"--decompress", "--stdout", "--keep", "--force", "--quiet", "--verbose", "--small"},
                       [](L l) { return l.mode == Bzip2Mode::kDecompress && l.bStdout && l.bKeep && l.bForce && l.bQuiet && l.nVerbosity == 1; }},
        Bzip2ParseCase{"long_test_and_compress", "vorpa", {"--test", "--compress"}, [](L l) { return l.mode == Bzip2Mode::kCompress; }},
        Bzip2ParseCase{"small_caps_the_level_when_compressing", "vorpa", {"-s9"}, [](L l) { return l.nLevel == 2; }},
        Bzip2ParseCase{"small_leaves_the_level_when_decompressing", "vorpa", {"-ds"}, [](L l) { return l.nLevel == 9; }},
        Bzip2ParseCase{"verbose_twice", "vorpa", {"-vv"}, [](L l) { return l.nVerbosity == 2; }},
        Bzip2ParseCase{"threads_apart_attached_and_bundled", "vorpa", {"-T", "3", "-n4", "-kT", "5"}, [](L l) { return l.nThreads == 5 && l.bKeep && l.operands.empty(); }},
        Bzip2ParseCase{"threads_zero_every_processor", "vorpa", {"-T0", "a"}, [](L l) { return l.nThreads == 0 && l.operands == Strings{"a"}; }},
        Bzip2ParseCase{"threads_long", "vorpa", {"--threads", "2", "--threads=7"}, [](L l) { return l.nThreads == 7; }},
        Bzip2ParseCase{"threads_missing", "vorpa", {"-T"}, nullptr},
        Bzip2ParseCase{"threads_not_a_number", "vorpa", {"-T", "x", "a"}, nullptr},
        Bzip2ParseCase{"dash_dash_ends_the_options", "vorpa", {"--", "-d", "--fast"}, [](L l) { return l.mode == Bzip2Mode::kCompress && l.operands == Strings{"-d", "--fast"}; }},
        Bzip2ParseCase{"lone_dash_is_standard_input", "vorpa", {"-", "a"}, [](L l) { return l.operands == Strings{"-", "a"}; }},
        Bzip2ParseCase{"unknown_letter", "vorpa", {"-kQ", "a"}, nullptr},
        Bzip2ParseCase{"unknown_long", "vorpa", {"--kee", "a"}, nullptr},
        Bzip2ParseCase{"help_and_version", "vorpa", {"-h", "-V"}, [](L l) { return l.bHelp && l.bVersion; }},
        Bzip2ParseCase{"unzip_name", "/usr/bin/vbunzip2", {"a.bz2"}, [](L l) { return l.mode == Bzip2Mode::kDecompress && !l.bStdout; }},
        Bzip2ParseCase{"unzip_name_with_z", "vbunzip2", {"-z", "a"}, [](L l) { return l.mode == Bzip2Mode::kCompress; }},
        Bzip2ParseCase{"cat_name", "./vbzcat", {"a.bz2"}, [](L l) { return l.mode == Bzip2Mode::kDecompress && l.bStdout; }},
        Bzip2ParseCase{"zip_name", "vbzip2", {"a"}, [](L l) { return l.mode == Bzip2Mode::kCompress; }}),
    [](const auto& param_info) { return std::string(param_info.param.label); });
// clang-format on

TEST(Bzip2NamesTest, TheLinksAreKnownByName) {
  for (const char* name : {"vbzip2", "/usr/bin/vbunzip2", "vbzcat", "bzip2"}) {
    EXPECT_TRUE(IsBzip2Name(name)) << name;
  }
  // The folder "bzip2-tools" holds the name too, but the program's own name is the last part of
  // the path and decides.
  for (const char* name : {"vorpa", "/opt/bzip2-tools/vorpa", "./build/vorpa"}) {
    EXPECT_FALSE(IsBzip2Name(name)) << name;
  }
}

// One row: a compressed file's path, the path its output gets, and whether that name is a guess
// because no known ending could be taken off.
struct NameCase {
  const char16_t* path;
  const char16_t* decompressed;
  bool bGuessed;
};

class DecompressedNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(DecompressedNameTest, IsBzip2s) {
  const DecompressedName name = DecompressedNameOf(GetParam().path);
  // A failure here reports only false, without the two names, so look the path up in the table.
  EXPECT_TRUE(name.name == GetParam().decompressed);
  EXPECT_EQ(name.bGuessed, GetParam().bGuessed);
  // Ties the two functions together: an ending is found exactly when the name is not guessed.
  EXPECT_EQ(CompressedEndingOf(GetParam().path).empty(), GetParam().bGuessed);
}

// A known ending is cut off or, for the "tbz" kinds, turned into ".tar"; otherwise ".out" is added
// to the whole name. The guessed rows are the edges: "a.BZ2" shows that case counts, "a.bz2.gz"
// that only the last ending does, and ".bz2" and "dir.bz2/.bz" that a file name which is nothing
// but an ending keeps it. The table has no name generator, so tests are numbered by position from
// 0, and a row put in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    Table, DecompressedNameTest,
    ::testing::Values(NameCase{u"a.bz2", u"a", false}, NameCase{u"dir/a.bz", u"dir/a", false},
                      NameCase{u"x.tbz2", u"x.tar", false}, NameCase{u"x.tbz", u"x.tar", false},
                      NameCase{u"x.tar.bz2", u"x.tar", false},
                      NameCase{u"a.BZ2", u"a.BZ2.out", true},
                      NameCase{u"plain", u"plain.out", true}, NameCase{u".bz2", u".bz2.out", true},
                      NameCase{u"dir.bz2/.bz", u"dir.bz2/.bz.out", true},
                      NameCase{u"a.bz2.gz", u"a.bz2.gz.out", true}));

}  // namespace
}  // namespace vorpa::cli
