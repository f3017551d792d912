// The tool's command line: commands, options anywhere, usage errors.
#include <gtest/gtest.h>

#include <functional>

#include "cli/command_line.h"

namespace vorpa::cli {
namespace {

// One row of the table: the arguments, then what ParseCommandLine should make of them. Rows fill
// the fields by position, so the two bools that end most rows are bNoRecursion and bUsageError, in
// that order, and swapping them would still compile. A new field belongs at the end with a default
// value, as nThreads has, so that the rows already written keep their meaning.
struct ParseCase {
  // Becomes the test's name through the function at the end of the table, so it has to be unique
  // there and made of letters, digits and underscores, as GoogleTest requires.
  const char* label;
  // What follows the program's name: the "short_help" row passes just "-h", and the empty list
  // stands for the tool run with nothing after it.
  std::vector<std::string> arguments;
  // Compared only when the line parses. Rows that expect a usage error write kNone to fill the
  // place, which says nothing about the command such a line ends up with.
  Command command;
  // Rows expect true wherever the option stands: before the command word, after the operands, or
  // in a bundle. In "-qT3" the same argument sets quiet and gives 3 threads.
  bool bQuiet;
  // What is left, in order, once the command word, the options and their values are taken out:
  // backup dir --recursive out leaves dir and out. A lone "-" stays, and so does everything after
  // "--", so compress -- -T 2 gives the operands -T and 2 and no thread count.
  std::vector<std::string> operands;
  // The opposite of the parsed bRecursive. It is false in every row of this table, so each line
  // that parses must have recursion on, with or without -r, and for commands such as list too.
  // Switching it off is checked by the OptionTest rows that use --no-recursion.
  bool bNoRecursion;
  // True asks only for some error text, whatever it says; a row that cares about the wording
  // belongs in OptionTest, with an errorPart.
  bool bUsageError;
  // Rows that give no count expect 0, which is also what "-T 0" yields. The
  // "threads_zero_is_every_processor" row therefore shows that 0 is accepted as a count, not that
  // it can be told from an absent one.
  unsigned nThreads = 0;
};

// Holds no state: ParseCommandLine gets its whole input from the row, so the rows can run in any
// order or alone.
class ParseTest : public ::testing::TestWithParam<ParseCase> {};

// Checks first whether the line was accepted at all, and looks at the parsed fields only if it
// should have been.
TEST_P(ParseTest, Parses) {
  const auto& c = GetParam();
  const CommandLine line = ParseCommandLine(c.arguments);
  // Works in both directions: a sound line that is refused fails here, and so does a wrong line
  // that is let through. The message shows the error text, which is empty in the second case.
  EXPECT_EQ(!line.error.empty(), c.bUsageError) << line.error;
  // The remaining fields of such a row are fillers, so comparing them would test values nobody
  // chose.
  if (c.bUsageError) return;
  EXPECT_EQ(line.command, c.command);
  EXPECT_EQ(line.bQuiet, c.bQuiet);
  EXPECT_EQ(line.operands, c.operands);
  EXPECT_EQ(line.bRecursive, !c.bNoRecursion);
  // With a repeated option the last value counts: -T 2 -T 5 must give 5. A count that is not a
  // plain number, such as 4x or -2, does not get this far, since its row expects a usage error.
  EXPECT_EQ(line.nThreads, c.nThreads);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, ParseTest,
    ::testing::Values(
        ParseCase{"compress_files", {"compress", "a", "b"}, Command::kCompress, false, {"a", "b"}, false, false},
        ParseCase{"quiet_before", {"-q", "uncompress", "a.bz2"}, Command::kUncompress, true, {"a.bz2"}, false, false},
        ParseCase{"quiet_after", {"compress", "a", "--quiet"}, Command::kCompress, true, {"a"}, false, false},
        ParseCase{"dash_dash_ends_options", {"compress", "--", "-q"}, Command::kCompress, false, {"-q"}, false, false},
        ParseCase{"lone_dash_is_an_operand", {"compress", "-"}, Command::kCompress, false, {"-"}, false, false},
        ParseCase{"help", {"compress", "--help"}, Command::kHelp, false, {}, false, false},
        ParseCase{"short_help", {"-h"}, Command::kHelp, false, {}, false, false},
        ParseCase{"version", {"--version"}, Command::kVersion, false, {}, false, false},
        ParseCase{"backup", {"backup", "dir", "out"}, Command::kBackup, false, {"dir", "out"}, false, false},
        ParseCase{"backup_recursive_after_operands", {"backup", "dir", "out", "-r"}, Command::kBackup, false, {"dir", "out"}, false, false},
        ParseCase{"backup_recursive_long_between", {"backup", "dir", "--recursive", "out"}, Command::kBackup, false, {"dir", "out"}, false, false},
        ParseCase{"bundled_short_options", {"-qr", "backup", "dir", "out"}, Command::kBackup, true, {"dir", "out"}, false, false},
        ParseCase{"restore", {"restore", "a.pak.bz2", "here", "-q"}, Command::kRestore, true, {"a.pak.bz2", "here"}, false, false},
        ParseCase{"list", {"list", "a.pak"}, Command::kList, false, {"a.pak"}, false, false},
        ParseCase{"verify_archive_alone", {"verify", "a.pak.bz2"}, Command::kVerify, false, {"a.pak.bz2"}, false, false},
        ParseCase{"verify_with_folder", {"verify", "a.pak.bz2", "dir"}, Command::kVerify, false, {"a.pak.bz2", "dir"}, false, false},
        ParseCase{"nothing", {}, Command::kNone, false, {}, false, true},
        ParseCase{"unknown_command", {"pack", "a"}, Command::kNone, false, {}, false, true},
        ParseCase{"unknown_option", {"compress", "-x", "a"}, Command::kNone, false, {}, false, true},
        ParseCase{"unknown_letter_in_a_bundle", {"-qx", "list", "a"}, Command::kNone, false, {}, false, true},
        ParseCase{"no_file", {"compress", "-q"}, Command::kNone, false, {}, false, true},
        ParseCase{"backup_one_operand", {"backup", "dir"}, Command::kNone, false, {}, false, true},
        ParseCase{"restore_members", {"restore", "a", "b", "c", "d/"}, Command::kRestore, false, {"a", "b", "c", "d/"}, false, false},
        ParseCase{"restore_one_operand", {"restore", "a"}, Command::kNone, false, {}, false, true},
        ParseCase{"list_members", {"list", "a", "b", "c/"}, Command::kList, false, {"a", "b", "c/"}, false, false},
        ParseCase{"verify_no_operand", {"verify"}, Command::kNone, false, {}, false, true},
        ParseCase{"recursive_outside_backup", {"list", "a", "-r"}, Command::kNone, false, {}, false, true},
        ParseCase{"threads_short", {"compress", "-T", "4", "a"}, Command::kCompress, false, {"a"}, false, false, 4},
        ParseCase{"threads_short_attached", {"-T8", "uncompress", "a.bz2"}, Command::kUncompress, false, {"a.bz2"}, false, false, 8},
        ParseCase{"threads_in_a_bundle", {"-qT", "2", "list", "a"}, Command::kList, true, {"a"}, false, false, 2},
        ParseCase{"threads_ending_a_bundle_attached", {"verify", "-qT3", "a"}, Command::kVerify, true, {"a"}, false, false, 3},
        ParseCase{"threads_long", {"backup", "--threads", "1", "dir", "out"}, Command::kBackup, false, {"dir", "out"}, false, false, 1},
        ParseCase{"threads_long_equals", {"restore", "a", "b", "--threads=16"}, Command::kRestore, false, {"a", "b"}, false, false, 16},
        ParseCase{"threads_last_wins", {"compress", "-T", "2", "-T", "5", "a"}, Command::kCompress, false, {"a"}, false, false, 5},
        ParseCase{"threads_value_looks_like_an_option", {"compress", "-T", "-q", "a"}, Command::kNone, false, {}, false, true},
        ParseCase{"threads_zero_is_every_processor", {"compress", "-T", "0", "a"}, Command::kCompress, false, {"a"}, false, false, 0},
        ParseCase{"test_files", {"test", "a.bz2", "-", "-q"}, Command::kTest, true, {"a.bz2", "-"}, false, false},
        ParseCase{"threads_not_a_number", {"compress", "--threads", "many", "a"}, Command::kNone, false, {}, false, true},
        ParseCase{"threads_trailing_letters", {"compress", "-T4x", "a"}, Command::kNone, false, {}, false, true},
        ParseCase{"threads_negative", {"compress", "--threads=-2", "a"}, Command::kNone, false, {}, false, true},
        ParseCase{"threads_too_many", {"compress", "-T", "99999999999", "a"}, Command::kNone, false, {}, false, true},
        ParseCase{"threads_missing", {"compress", "a", "-T"}, Command::kNone, false, {}, false, true},
        ParseCase{"threads_missing_long", {"compress", "a", "--threads"}, Command::kNone, false, {}, false, true},
        ParseCase{"threads_after_dash_dash_is_an_operand", {"compress", "--", "-T", "2"}, Command::kCompress, false, {"-T", "2"}, false, false}),
    [](const auto& param_info) { return std::string(param_info.param.label); });
// clang-format on

// The options people reach for, abbreviated as GNU getopt accepts them.
struct OptionCase {
  // Names the test, under the same rules as the label of a ParseCase.
  const char* label;
  std::vector<std::string> arguments;
  // A check on the parsed line, so a row tests just the fields it is about and leaves the others
  // open. Rows with an errorPart pass nullptr. Any other row needs a real function, because
  // calling an empty std::function throws std::bad_function_call.
  std::function<bool(const CommandLine&)> holds;
  // Searched for anywhere in the message, so a row can quote one telling word, such as
  // "ambiguous", or a whole phrase with the commands an option is for. Left out, the line has to
  // parse.
  const char* errorPart = nullptr;  // a usage error that says this
};

// Kept apart from ParseTest because its rows are judged differently: by a function or a piece of
// the error text, not by a fixed set of expected values.
class OptionTest : public ::testing::TestWithParam<OptionCase> {};

// Each row takes one of two paths: with an errorPart only the error text is examined, otherwise
// the line must parse and then satisfy `holds`.
TEST_P(OptionTest, Parses) {
  const auto& c = GetParam();
  const CommandLine line = ParseCommandLine(c.arguments);
  if (c.errorPart) {
    // A line that is wrongly accepted fails here as well: its error is empty, and no non-empty
    // part can be found in an empty string. An empty errorPart would match any text and so prove
    // nothing.
    EXPECT_NE(line.error.find(c.errorPart), std::string::npos) << line.error;
    // Has to leave here, since `holds` is empty in these rows.
    return;
  }
  // An ASSERT, so that `holds` does not judge the fields of a line that was refused. Comparing
  // with "" instead of testing for emptiness makes the failure print the unexpected error.
  ASSERT_EQ(line.error, "");
  // A failure reports only that the result was false. Where a row joins several conditions with
  // &&, its label leads to the row, but which condition failed has to be found by hand.
  EXPECT_TRUE(c.holds(line));
}

using L = const CommandLine&;
using Strings = std::vector<std::string>;
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, OptionTest,
    ::testing::Values(
        OptionCase{"verbose_abbreviated", {"--verb", "list", "a"}, [](L l) { return l.bVerbose; }},
        OptionCase{"no_recursion_abbreviated", {"backup", "--no-r", "d", "t"}, [](L l) { return !l.bRecursive; }},
        OptionCase{"recursion_last_wins", {"backup", "--no-recursion", "-r", "d", "t"}, [](L l) { return l.bRecursive; }},
        OptionCase{"keep_newer_abbreviated", {"restore", "--keep-n", "a", "d"}, [](L l) { return l.bKeepNewer && !l.bKeepOld; }},
        OptionCase{"keep_ambiguous", {"restore", "--keep", "a", "d"}, nullptr, "ambiguous"},
        OptionCase{"exclude_ambiguous", {"backup", "--excl", "x", "d", "t"}, nullptr, "ambiguous"},
        OptionCase{"exclude_exact_beside_a_longer_name", {"backup", "--exclude", "x", "d", "t"}, [](L l) { return l.excludes == Strings{"x"}; }},
        OptionCase{"threads_abbreviated_with_equals", {"compress", "--thr=3", "a"}, [](L l) { return l.nThreads == 3; }},
        OptionCase{"threads_abbreviated_before_the_command", {"--thr", "3", "compress", "a"}, [](L l) { return l.nThreads == 3 && l.operands == Strings{"a"}; }},
        OptionCase{"excludes_repeated_among_operands", {"backup", "d", "--exclude", "*.o", "t", "--exclude=build", "--exclude-f", "list"},
                   [](L l) { return l.excludes == Strings{"*.o", "build"} && l.excludeFiles == Strings{"list"} && l.operands == Strings{"d", "t"}; }},
        OptionCase{"bundled_file_options", {"compress", "-vqf", "a"}, [](L l) { return l.bVerbose && l.bQuiet && l.bForce; }},
        OptionCase{"bundle_ending_in_a_value", {"uncompress", "-fo", "out", "a.tbz2"}, [](L l) { return l.bForce && l.output == "out" && l.operands == Strings{"a.tbz2"}; }},
        OptionCase{"command_options_before_the_command", {"-f", "compress", "a"}, [](L l) { return l.bForce && l.command == Command::kCompress; }},
        OptionCase{"output_of_several_files", {"compress", "-o", "x", "a", "b"}, nullptr, "one FILE"},
        OptionCase{"output_and_stdout", {"compress", "-c", "-o", "x", "a"}, nullptr, "exclude each other"},
        OptionCase{"stdout", {"uncompress", "--stdout", "a.bz2"}, [](L l) { return l.bStdout; }},
        OptionCase{"dry_run_and_ignore_abbreviated", {"backup", "--dry", "--ign", "d", "t"}, [](L l) { return l.bDryRun && l.bIgnoreFailedRead; }},
        OptionCase{"restore_options", {"restore", "-k", "--no-t", "--window", "a", "d", "m"}, [](L l) { return l.bKeepOld && l.bNoTimes && l.bWindow && l.operands.size() == 3; }},
        OptionCase{"list_long", {"list", "-l", "a"}, [](L l) { return l.bLong; }},
        OptionCase{"restore_choice_options", {"restore", "--wildcards", "a", "--exclude", "*.o", "d", "--strip-components", "2", "--overwrite-images", "m*", "--exclude=x"},
                   [](L l) { return l.bWildcards && l.excludes == Strings{"*.o", "x"} && l.nStripLevels == 2 && l.bOverwriteImages && l.operands == Strings{"a", "d", "m*"}; }},
        OptionCase{"restore_options_abbreviated", {"restore", "--strip=1", "--over", "--wild", "a", "d"}, [](L l) { return l.nStripLevels == 1 && l.bOverwriteImages && l.bWildcards; }},
        OptionCase{"strip_components_last_wins", {"verify", "--strip-components", "3", "--strip-components", "1", "a", "d"}, [](L l) { return l.nStripLevels == 1; }},
        OptionCase{"strip_components_not_a_count", {"restore", "--strip-components", "two", "a", "d"}, nullptr, "invalid count of levels 'two' for --strip-components"},
        OptionCase{"strip_components_negative", {"restore", "--strip-components=-1", "a", "d"}, nullptr, "invalid count of levels '-1'"},
        OptionCase{"strip_components_missing", {"restore", "a", "d", "--strip-components"}, nullptr, "--strip-components"},
        OptionCase{"list_chooses_as_restore", {"list", "--wildcards", "--exclude", "*.o", "a", "m*"}, [](L l) { return l.bWildcards && l.excludes == Strings{"*.o"} && l.operands == Strings{"a", "m*"}; }},
        OptionCase{"wildcards_where_no_member_is", {"verify", "--wildcards", "a"}, nullptr, "does not apply to verify (it is for restore and list)"},
        OptionCase{"strip_components_not_for_backup", {"backup", "--strip-components", "1", "d", "t"}, nullptr, "does not apply to backup (it is for restore and verify)"},
        OptionCase{"option_of_another_command", {"list", "-f", "a"}, nullptr, "does not apply to list (it is for compress, uncompress and backup)"},
        OptionCase{"unknown_long_option", {"list", "--frobnicate", "a"}, nullptr, "unknown option '--frobnicate'"},
        OptionCase{"command_help", {"backup", "--help"}, [](L l) { return l.command == Command::kHelp && l.helpText.find("--dry-run") != std::string::npos; }},
        OptionCase{"help_before_the_command", {"-h", "restore"}, [](L l) { return l.command == Command::kHelp && l.helpText.find("--keep-old-files") != std::string::npos; }},
        OptionCase{"general_help", {"--help"}, [](L l) { return l.helpText.find("Commands:") != std::string::npos; }},
        OptionCase{"version_after_a_command", {"list", "--version"}, [](L l) { return l.command == Command::kVersion; }},
        OptionCase{"tar_word", {"extract", "a", "b"}, nullptr, "did you mean 'restore'?"},
        OptionCase{"option_of_one_other_command", {"backup", "-l", "d", "t"}, nullptr, "does not apply to backup (it is one of list)"},
        OptionCase{"window_where_no_window_is", {"compress", "--window", "a"}, nullptr, "does not apply to compress (it is for backup and restore)"},
        OptionCase{"restore_into_an_empty_folder_operand", {"restore", "a.pak.bz2", ""}, nullptr, "the FOLDER operand is empty"},
        OptionCase{"restore_into_a_blank_folder_operand", {"restore", "a.pak.bz2", " "}, nullptr, "the FOLDER operand is empty"},
        OptionCase{"backup_to_an_empty_target_operand", {"backup", "d", ""}, nullptr, "the TARGET operand is empty: vorpa backup FOLDER TARGET"},
        OptionCase{"backup_to_a_blank_target_operand", {"backup", "d", " \t"}, nullptr, "the TARGET operand is empty"},
        OptionCase{"backup_of_a_blank_folder_is_no_usage_error", {"backup", " ", "t"}, [](L l) { return l.command == Command::kBackup; }},
        OptionCase{"one_file_system_abbreviated", {"backup", "--one", "d", "t"}, [](L l) { return l.bOneFileSystem; }},
        OptionCase{"one_file_system_only_for_backup", {"restore", "--one-file-system", "a", "d"}, nullptr, "does not apply to restore (it is one of backup)"},
        OptionCase{"help_word", {"help"}, [](L l) { return l.command == Command::kHelp && l.helpText.find("Commands:") != std::string::npos; }},
        OptionCase{"help_word_for_a_command", {"help", "backup"}, [](L l) { return l.command == Command::kHelp && l.helpText.find("Usage: vorpa backup [OPTIONS] FOLDER TARGET\n") != std::string::npos; }},
        OptionCase{"help_word_for_no_command", {"help", "extract"}, nullptr, "unknown command 'extract'; did you mean 'restore'?"},
        OptionCase{"usage_line_names_the_operands", {"restore", "--help"}, [](L l) { return l.helpText.find("Usage: vorpa restore [OPTIONS] ARCHIVE FOLDER [MEMBER...]\n") != std::string::npos && l.helpText.find("--window") != std::string::npos; }},
        OptionCase{"window_only_where_it_applies", {"list", "--help"}, [](L l) { return l.helpText.find("--window") == std::string::npos; }},
        OptionCase{"control_characters_of_an_unknown_option", {"list", "--\x1b]0;x\x07", "a"}, nullptr, "unknown option '--?]0;x?'"},
        OptionCase{"control_characters_of_an_unknown_command", {"help", "\x1b[2J"}, nullptr, "unknown command '?[2J'"},
        OptionCase{"control_characters_of_a_thread_count", {"-T", "\x1b", "list", "a"}, nullptr, "invalid thread count '?'"}),
    [](const auto& param_info) { return std::string(param_info.param.label); });
// clang-format on

struct ClosestCase {
  // The word as typed, which may be empty.
  const char* word;
  // The command that should be suggested; an empty string means that none is close enough.
  const char* command;
};

// Tests the suggestion by itself, apart from the error message that carries it; the "tar_word" row
// of OptionTest covers the message for the word "extract".
class ClosestTest : public ::testing::TestWithParam<ClosestCase> {};

// An exact match is required, so a word that resembles several commands must still lead to the one
// its row names.
TEST_P(ClosestTest, NamesTheCommandMeant) {
  EXPECT_EQ(ClosestCommand(GetParam().word), GetParam().command);
}

// The rows mix words with another spelling altogether (ls for list, create for backup), slips such
// as a lost letter or two swapped ones (compres, lsit), and a bare beginning: unc lacks seven
// letters of uncompress and must still find it. A change to the matching has to keep all of these
// while xyzzy and the empty word still find nothing. Tests are named by position, word_0 to
// word_9, because an empty word would add nothing to a name; a row inserted in the middle renames
// those after it.
INSTANTIATE_TEST_SUITE_P(
    Table, ClosestTest,
    ::testing::Values(ClosestCase{"extract", "restore"}, ClosestCase{"create", "backup"},
                      ClosestCase{"ls", "list"}, ClosestCase{"check", "verify"},
                      ClosestCase{"compres", "compress"}, ClosestCase{"bakcup", "backup"},
                      ClosestCase{"lsit", "list"}, ClosestCase{"unc", "uncompress"},
                      ClosestCase{"xyzzy", ""}, ClosestCase{"", ""}),
    [](const auto& param_info) { return "word_" + std::to_string(param_info.index); });

}  // namespace
}  // namespace vorpa::cli
