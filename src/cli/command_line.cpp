#include "cli/command_line.h"

#include <charconv>
#include <cstddef>
#include <map>
#include <string_view>
#include <vector>

namespace vorpa::cli {

const char kUsage[] =
    "Usage: vorpa COMMAND [OPTIONS] OPERAND...\n"
    "\n"
    "Commands:\n"
    "  compress FILE...          write FILE.bz2 next to each FILE (bzip2, block size 9)\n"
    "  uncompress FILE...        write each FILE less its last four characters\n"
    "  backup FOLDER TARGET      pack the files of FOLDER into TARGET.pak.bz2;\n"
    "                            with -r its sub-folders too\n"
    "  restore ARCHIVE FOLDER    write the files of ARCHIVE (a .pak.bz2) below FOLDER,\n"
    "                            which is created when missing (its parent must exist)\n"
    "  list ARCHIVE              each entry's size, last-write time (UTC) and path\n"
    "  verify ARCHIVE [FOLDER]   read the whole archive; with FOLDER also compare\n"
    "                            every entry's size and contents with the file there\n"
    "\n"
    "Options:\n"
    "  -r, --recursive           backup: include sub-folders\n"
    "  -q, --quiet               no progress line and no messages on standard error\n"
    "  -T, --threads N           bzip2 on N threads (default: every online processor);\n"
    "                            -T 1 runs the library's single-threaded code. The output\n"
    "                            is the same at every N (that of bzip2 -9)\n"
    "  -h, --help                show this help and exit\n"
    "      --version             show the version and exit\n"
    "\n"
    "list and verify take a compressed package (.pak.bz2) or a package (.pak);\n"
    "which one it is they tell by its first bytes (\"BZh\"), not by its name. A\n"
    "compressed one is decompressed into a private temporary folder that is\n"
    "removed afterwards. A time the package does not know is shown as \"-\".\n"
    "\n"
    "Exit status:\n"
    "  compress, uncompress, backup, restore: 0 when all succeeded, else the\n"
    "    library's result code (for several files, that of the first that failed)\n"
    "  list, verify: 0 all is well, 1 verify found differences (or entries a\n"
    "    restore would refuse), 2 the archive is missing or unreadable\n"
    "  64: a usage error\n";

namespace {

struct CommandRule {
  Command command;
  std::size_t nMinimum;
  std::size_t nMaximum;
  const char* operands;  // named in the usage error
};

constexpr std::size_t kAny = static_cast<std::size_t>(-1);

const std::map<std::string, CommandRule> kCommands = {
    {"compress", {Command::kCompress, 1, kAny, "FILE..."}},
    {"uncompress", {Command::kUncompress, 1, kAny, "FILE..."}},
    {"backup", {Command::kBackup, 2, 2, "FOLDER TARGET"}},
    {"restore", {Command::kRestore, 2, 2, "ARCHIVE FOLDER"}},
    {"list", {Command::kList, 1, 1, "ARCHIVE"}},
    {"verify", {Command::kVerify, 1, 2, "ARCHIVE [FOLDER]"}},
};

constexpr unsigned kMaxThreads = 4096;

// The operand of -T / --threads: a count from 1 to kMaxThreads.
bool ApplyThreads(const std::string& text, CommandLine& line) {
  unsigned count = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || count == 0 ||
      count > kMaxThreads) {
    line.error = "invalid thread count '" + text + "' (1 to " + std::to_string(kMaxThreads) + ")";
    return false;
  }
  line.nThreads = count;
  return true;
}

// The arguments still to come, for an option that takes the next one.
struct Remaining {
  const std::vector<std::string>& arguments;
  std::size_t next;
  const std::string* Take() { return next < arguments.size() ? &arguments[next++] : nullptr; }
};

bool ApplyThreadsFrom(Remaining& remaining, const std::string& option, CommandLine& line) {
  const std::string* value = remaining.Take();
  if (!value) {
    line.error = "option '" + option + "' needs a thread count";
    return false;
  }
  return ApplyThreads(*value, line);
}

bool ApplyLongOption(const std::string& option, Remaining& remaining, CommandLine& line) {
  constexpr std::string_view kThreadsIs = "--threads=";
  if (option == "--threads") return ApplyThreadsFrom(remaining, option, line);
  if (option.starts_with(kThreadsIs)) return ApplyThreads(option.substr(kThreadsIs.size()), line);
  if (option == "--quiet") {
    line.bQuiet = true;
  } else if (option == "--recursive") {
    line.bRecursive = true;
  } else if (option == "--help") {
    line.command = Command::kHelp;
  } else if (option == "--version") {
    if (line.command != Command::kHelp) line.command = Command::kVersion;
  } else {
    line.error = "unknown option '" + option + "'";
    return false;
  }
  return true;
}

// "-qT4" and "-qT 4" alike: T takes the rest of the word, else the next one.
bool ApplyShortOptions(const std::string& argument, Remaining& remaining, CommandLine& line) {
  for (std::size_t i = 1; i < argument.size(); ++i) {
    if (argument[i] == 'T') {
      return i + 1 < argument.size() ? ApplyThreads(argument.substr(i + 1), line)
                                     : ApplyThreadsFrom(remaining, "-T", line);
    }
    switch (argument[i]) {
      case 'q': line.bQuiet = true; break;
      case 'r': line.bRecursive = true; break;
      case 'h': line.command = Command::kHelp; break;
      default: line.error = "unknown option '-" + argument.substr(i, 1) + "'"; return false;
    }
  }
  return true;
}

bool ApplyOption(const std::string& argument, Remaining& remaining, CommandLine& line) {
  return argument.starts_with("--") ? ApplyLongOption(argument, remaining, line)
                                    : ApplyShortOptions(argument, remaining, line);
}

void CheckOperands(const std::string& name, const CommandRule& rule, CommandLine& line) {
  const std::size_t count = line.operands.size();
  if (count < rule.nMinimum || count > rule.nMaximum) {
    line.error = (count < rule.nMinimum ? "too few operands" : "too many operands") +
                 std::string(": vorpa ") + name + " " + rule.operands;
  } else if (line.bRecursive && rule.command != Command::kBackup) {
    line.error = "option '--recursive' applies to backup only";
  }
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  std::vector<std::string> words;
  bool bOptionsEnded = false;
  Remaining remaining{arguments, 0};
  while (const std::string* next = remaining.Take()) {
    const std::string& argument = *next;
    if (!bOptionsEnded && argument == "--") {
      bOptionsEnded = true;
    } else if (!bOptionsEnded && argument.size() > 1 && argument[0] == '-') {
      if (!ApplyOption(argument, remaining, line)) return line;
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
  line.command = found->second.command;
  line.operands.assign(words.begin() + 1, words.end());
  CheckOperands(found->first, found->second, line);
  return line;
}

}  // namespace vorpa::cli
