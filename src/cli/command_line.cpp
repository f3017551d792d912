#include "cli/command_line.h"

#include <map>

namespace vorpa::cli {

const char kUsage[] =
    "Usage: vorpa COMMAND [OPTIONS] FILE...\n"
    "\n"
    "Commands:\n"
    "  compress FILE...     write FILE.bz2 next to each FILE (bzip2, block size 9)\n"
    "  uncompress FILE...   write each FILE less its last four characters\n"
    "\n"
    "Options:\n"
    "  -q, --quiet          no progress line and no messages\n"
    "  -h, --help           show this help and exit\n"
    "      --version        show the version and exit\n"
    "\n"
    "Files are handled one after another. The exit status is 0 when all\n"
    "succeeded, else the library's result code for the first that failed\n"
    "(1: empty path, 2: the codec failed), and 64 for a usage error.\n";

namespace {

const std::map<std::string, Command> kCommands = {
    {"compress", Command::kCompress},
    {"uncompress", Command::kUncompress},
};

bool ApplyOption(const std::string& option, CommandLine& line) {
  if (option == "-q" || option == "--quiet") {
    line.bQuiet = true;
  } else if (option == "-h" || option == "--help") {
    line.command = Command::kHelp;
  } else if (option == "--version") {
    if (line.command != Command::kHelp) line.command = Command::kVersion;
  } else {
    line.error = "unknown option '" + option + "'";
    return false;
  }
  return true;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  std::vector<std::string> words;
  bool bOptionsEnded = false;
  for (const auto& argument : arguments) {
    if (!bOptionsEnded && argument == "--") {
      bOptionsEnded = true;
    } else if (!bOptionsEnded && argument.size() > 1 && argument[0] == '-') {
      if (!ApplyOption(argument, line)) return line;
    } else {
      words.push_back(argument);
    }
  }
  if (line.command == Command::kHelp || line.command == Command::kVersion) return line;
  if (words.empty()) {
    line.error = "no command given";
    return line;
  }
  const auto found = kCommands.find(words.front());
  if (found == kCommands.end()) {
    line.error = "unknown command '" + words.front() + "'";
    return line;
  }
  line.command = found->second;
  line.operands.assign(words.begin() + 1, words.end());
  if (line.operands.empty()) line.error = "no file given";
  return line;
}

}  // namespace vorpa::cli
