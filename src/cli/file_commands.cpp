// compress and uncompress: one file after another, through the exports at
// -T 1 and through the parallel engine above (the same bytes either way).
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/engine_file.h"
#include "interface/arguments.h"
#include "platform/text.h"
#include "vorpa.h"

namespace vorpa::cli {
namespace {

std::string FailureText(int32_t code) {
  if (code == VORPA_EMPTY_PATH) return "the path is empty";
  return "failed (result " + std::to_string(code) + ")";
}

int32_t RunOne(Command command, const std::u16string& path, unsigned threads) {
  if (threads <= 1) {
    const auto* wide = reinterpret_cast<const VORPA_WCHAR*>(path.c_str());
    return command == Command::kCompress ? CompressFile(wide) : UncompressFile(wide);
  }
  // The exports' result codes for the same outcomes.
  if (TrimmedArgument(path.c_str()).empty()) return VORPA_EMPTY_PATH;
  const bool bDone = command == Command::kCompress
                         ? CompressWithEngine(path, threads)
                         : DecompressWithEngine(path, std::nullopt, threads);
  return bDone ? VORPA_OK : VORPA_STEP_2;
}

}  // namespace

int RunFileCommand(const CommandLine& line) {
  CProgressLine progress(ProgressOptions(line.bQuiet));
  progress.Attach();
  const char* verb = line.command == Command::kCompress ? "compress" : "uncompress";
  const unsigned threads = ThreadsToUse(line.nThreads);
  int status = 0;
  for (const auto& operand : line.operands) {
    progress.Begin(verb, operand);
    const auto path = platform::Utf8ToUtf16(operand);
    const int32_t result = path ? RunOne(line.command, *path, threads) : VORPA_STEP_2;
    progress.End(result == VORPA_OK, path ? FailureText(result) : "the name is not valid UTF-8");
    if (result != VORPA_OK && status == 0) status = result;
  }
  return status;
}

}  // namespace vorpa::cli
