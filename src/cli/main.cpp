// vorpa: the command-line tool. Its command line chooses one of the tool's
// pipelines (src/tool), whose outcomes the commands tell in words, with the
// notifications shown as a progress line.
#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/shown_text.h"
#include "platform/interrupts.h"
#include "platform/terminal.h"

namespace {

using vorpa::cli::Command;
using vorpa::cli::CommandLine;

int Run(const CommandLine& line) {
  switch (line.command) {
    case Command::kHelp: vorpa::cli::WriteStdout(line.helpText); return 0;
    case Command::kVersion: vorpa::cli::WriteStdout("vorpa " VORPA_VERSION "\n"); return 0;
    case Command::kBackup: return vorpa::cli::RunBackup(line);
    case Command::kRestore: return vorpa::cli::RunRestore(line);
    case Command::kList: return vorpa::cli::RunList(line);
    case Command::kVerify: return vorpa::cli::RunVerify(line);
    case Command::kTest: return vorpa::cli::RunTest(line);
    default: return vorpa::cli::RunFileCommand(line);
  }
}

// Said after the call's temporary files are gone; a progress line still
// open is ended first, so the shell's prompt starts on a line of its own.
void TellInterrupted(int signal) {
  std::string text = vorpa::platform::IsStandardErrorTerminal() ? "\n" : "";
  text += "vorpa: interrupted (signal " + std::to_string(signal) + ")\n";
  vorpa::cli::WriteLastStderr(text);
}

// bzip2's exit status for a bad option.
constexpr int kBzip2UsageError = 1;

int RunAsBzip2(const std::string& program, const std::vector<std::string>& arguments) {
  const vorpa::cli::Bzip2CommandLine line = vorpa::cli::ParseBzip2CommandLine(program, arguments);
  if (!line.error.empty()) {
    vorpa::cli::WriteStderr("vorpa: " + vorpa::cli::Visible(line.error) +
                            "\nTry 'vorpa --help'.\n");
    return kBzip2UsageError;
  }
  if (line.bHelp) {
    vorpa::cli::WriteStdout(vorpa::cli::kBzip2Usage);
    return 0;
  }
  if (line.bVersion) {
    vorpa::cli::WriteStdout("vorpa " VORPA_VERSION "\n");
    return 0;
  }
  vorpa::platform::EndOnInterrupt(TellInterrupted);
  return vorpa::cli::RunBzip2Face(line);
}

}  // namespace

int main(int argc, char** argv) {
  vorpa::platform::FailWritesPastTheSizeLimit();  // a failed write removes its partial output
  try {
    const std::string program = argc > 0 ? argv[0] : "vorpa";
    const std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
    // The links named as bzip2's, and every command line without a command
    // word, are bzip2's.
    if (vorpa::cli::IsBzip2Name(program) || !vorpa::cli::IsToolCommandLine(arguments)) {
      return RunAsBzip2(program, arguments);
    }
    const CommandLine line = vorpa::cli::ParseCommandLine(arguments);
    if (!line.error.empty()) {
      vorpa::cli::WriteStderr("vorpa: " + vorpa::cli::Visible(line.error) +
                              "\nTry 'vorpa --help'.\n");
      return vorpa::cli::kUsageError;
    }
    vorpa::platform::EndOnInterrupt(TellInterrupted);
    return Run(line);
  } catch (const std::bad_alloc&) {  // the exports raise nothing; the tool's own strings may
    vorpa::cli::WriteStderr("vorpa: out of memory\n");
    return vorpa::cli::kArchiveUnreadable;
  }
}
