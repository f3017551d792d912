// Parsing the tool's command line. Options may stand anywhere among the
// operands, as GNU tools accept them; "--" ends the options.
#pragma once

#include <string>
#include <vector>

namespace vorpa::cli {

enum class Command { kNone, kHelp, kVersion, kCompress, kUncompress };

struct CommandLine {
  Command command = Command::kNone;
  bool bQuiet = false;
  std::vector<std::string> operands;
  std::string error;  // non-empty for a usage error
};

CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

extern const char kUsage[];

}  // namespace vorpa::cli
