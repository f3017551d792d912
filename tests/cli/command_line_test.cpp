// The tool's command line: commands, options anywhere, usage errors.
#include <gtest/gtest.h>

#include "cli/command_line.h"

namespace vorpa::cli {
namespace {

struct ParseCase {
  const char* label;
  std::vector<std::string> arguments;
  Command command;
  bool bQuiet;
  std::vector<std::string> operands;
  bool bRecursive;
  bool bUsageError;
  unsigned nThreads = 0;
};

class ParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseTest, Parses) {
  const auto& c = GetParam();
  const CommandLine line = ParseCommandLine(c.arguments);
  EXPECT_EQ(!line.error.empty(), c.bUsageError) << line.error;
  if (c.bUsageError) return;
  EXPECT_EQ(line.command, c.command);
  EXPECT_EQ(line.bQuiet, c.bQuiet);
  EXPECT_EQ(line.operands, c.operands);
  EXPECT_EQ(line.bRecursive, c.bRecursive);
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
        ParseCase{"backup_recursive_after_operands", {"backup", "dir", "out", "-r"}, Command::kBackup, false, {"dir", "out"}, true, false},
        ParseCase{"backup_recursive_long_between", {"backup", "dir", "--recursive", "out"}, Command::kBackup, false, {"dir", "out"}, true, false},
        ParseCase{"bundled_short_options", {"-qr", "backup", "dir", "out"}, Command::kBackup, true, {"dir", "out"}, true, false},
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
        ParseCase{"restore_three_operands", {"restore", "a", "b", "c"}, Command::kNone, false, {}, false, true},
        ParseCase{"list_two_operands", {"list", "a", "b"}, Command::kNone, false, {}, false, true},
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
        ParseCase{"threads_zero", {"compress", "-T", "0", "a"}, Command::kNone, false, {}, false, true},
        ParseCase{"threads_not_a_number", {"compress", "--threads", "many", "a"}, Command::kNone, false, {}, false, true},
        ParseCase{"threads_trailing_letters", {"compress", "-T4x", "a"}, Command::kNone, false, {}, false, true},
        ParseCase{"threads_negative", {"compress", "--threads=-2", "a"}, Command::kNone, false, {}, false, true},
        ParseCase{"threads_too_many", {"compress", "-T", "99999999999", "a"}, Command::kNone, false, {}, false, true},
        ParseCase{"threads_missing", {"compress", "a", "-T"}, Command::kNone, false, {}, false, true},
        ParseCase{"threads_missing_long", {"compress", "a", "--threads"}, Command::kNone, false, {}, false, true},
        ParseCase{"threads_after_dash_dash_is_an_operand", {"compress", "--", "-T", "2"}, Command::kCompress, false, {"-T", "2"}, false, false}),
    [](const auto& param_info) { return std::string(param_info.param.label); });
// clang-format on

}  // namespace
}  // namespace vorpa::cli
