// Parsing the tool's command line. Options may stand anywhere among the
// operands, as GNU tools accept them; short ones may be bundled ("-qr");
// "--" ends the options.
#pragma once

#include <string>
#include <vector>

namespace vorpa::cli {

enum class Command {
  kNone,
  kHelp,
  kVersion,
  kCompress,
  kUncompress,
  kBackup,
  kRestore,
  kList,
  kVerify,
};

struct CommandLine {
  Command command = Command::kNone;
  bool bQuiet = false;
  bool bRecursive = false;  // backup only
  unsigned nThreads = 0;    // -T N; 0: every online processor
  std::vector<std::string> operands;
  std::string error;  // non-empty for a usage error
};

CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

extern const char kUsage[];

}  // namespace vorpa::cli
