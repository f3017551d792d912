// vorpa: the command-line tool. Its command line chooses one of the tool's
// pipelines (src/tool), whose outcomes the commands tell in words, with the
// notifications shown as a progress line.
#include <new>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/console.h"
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
    default: return vorpa::cli::RunFileCommand(line);
  }
}

}  // namespace

int main(int argc, char** argv) {
  vorpa::platform::FailWritesPastTheSizeLimit();  // a failed write removes its partial output
  try {
    const CommandLine line = vorpa::cli::ParseCommandLine({argv + 1, argv + argc});
    if (!line.error.empty()) {
      vorpa::cli::WriteStderr("vorpa: " + line.error + "\nTry 'vorpa --help'.\n");
      return vorpa::cli::kUsageError;
    }
    // What the call in progress left of its temporary files goes first; then
    // the progress line ends, so the shell's prompt starts on a line of its own.
    vorpa::platform::EndOnInterrupt([bQuiet = line.bQuiet](int signal) {
      if (bQuiet) return;
      const bool bLine = vorpa::platform::IsStandardErrorTerminal();
      vorpa::cli::WriteStderr(std::string(bLine ? "\n" : "") + "vorpa: interrupted (signal " +
                              std::to_string(signal) + ")\n");
    });
    return Run(line);
  } catch (const std::bad_alloc&) {  // the exports raise nothing; the tool's own strings may
    vorpa::cli::WriteStderr("vorpa: out of memory\n");
    return vorpa::cli::kArchiveUnreadable;
  }
}
