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
  bool bUsageError;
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
}

INSTANTIATE_TEST_SUITE_P(
    Table, ParseTest,
    ::testing::Values(
        ParseCase{"compress_files", {"compress", "a", "b"}, Command::kCompress, false, {"a", "b"}, false},
        ParseCase{"quiet_before", {"-q", "uncompress", "a.bz2"}, Command::kUncompress, true, {"a.bz2"}, false},
        ParseCase{"quiet_after", {"compress", "a", "--quiet"}, Command::kCompress, true, {"a"}, false},
        ParseCase{"dash_dash_ends_options", {"compress", "--", "-q"}, Command::kCompress, false, {"-q"}, false},
        ParseCase{"lone_dash_is_an_operand", {"compress", "-"}, Command::kCompress, false, {"-"}, false},
        ParseCase{"help", {"compress", "--help"}, Command::kHelp, false, {}, false},
        ParseCase{"short_help", {"-h"}, Command::kHelp, false, {}, false},
        ParseCase{"version", {"--version"}, Command::kVersion, false, {}, false},
        ParseCase{"nothing", {}, Command::kNone, false, {}, true},
        ParseCase{"unknown_command", {"pack", "a"}, Command::kNone, false, {}, true},
        ParseCase{"unknown_option", {"compress", "-x", "a"}, Command::kNone, false, {}, true},
        ParseCase{"no_file", {"compress", "-q"}, Command::kNone, false, {}, true}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace vorpa::cli
