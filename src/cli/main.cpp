// vorpa: the command-line tool. It calls the library's exports one file after
// another and shows their notifications as a progress line.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/progress_line.h"
#include "platform/terminal.h"
#include "platform/text.h"
#include "vorpa.h"

namespace {

using vorpa::cli::CommandLine;
using vorpa::cli::Command;
using vorpa::cli::CProgressLine;

constexpr int kUsageError = 64;

void WriteStderr(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

std::string FailureText(int32_t code) {
  if (code == VORPA_EMPTY_PATH) return "the path is empty";
  return "failed (result " + std::to_string(code) + ")";
}

int32_t RunOne(Command command, const std::u16string& path) {
  const auto* wide = reinterpret_cast<const VORPA_WCHAR*>(path.c_str());
  return command == Command::kCompress ? CompressFile(wide) : UncompressFile(wide);
}

int RunFiles(const CommandLine& line) {
  CProgressLine::Options options;
  options.bTerminal = !line.bQuiet && vorpa::platform::IsStandardErrorTerminal();
  options.nColumns = options.bTerminal ? vorpa::platform::StandardErrorColumns() : 80;
  options.sink = line.bQuiet ? CProgressLine::Sink([](const std::string&) {}) : WriteStderr;
  CProgressLine progress(options);
  progress.Attach();
  const char* verb = line.command == Command::kCompress ? "compress" : "uncompress";
  int status = 0;
  for (const auto& operand : line.operands) {
    progress.Begin(verb, operand);
    const auto path = vorpa::platform::Utf8ToUtf16(operand);
    const int32_t result = path ? RunOne(line.command, *path) : 2;
    progress.End(result == VORPA_OK, path ? FailureText(result) : "the name is not valid UTF-8");
    if (result != VORPA_OK && status == 0) status = result;
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const CommandLine line = vorpa::cli::ParseCommandLine({argv + 1, argv + argc});
  if (!line.error.empty()) {
    WriteStderr("vorpa: " + line.error + "\nTry 'vorpa --help'.\n");
    return kUsageError;
  }
  switch (line.command) {
    case Command::kHelp: std::fputs(vorpa::cli::kUsage, stdout); return 0;
    case Command::kVersion: std::puts("vorpa " VORPA_VERSION); return 0;
    default: return RunFiles(line);
  }
}
