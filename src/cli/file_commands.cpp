// compress and uncompress: one file after another, each operand's output
// decided first (nothing is replaced without -f), then written by the
// tool's file operation.
#include "cli/backup_messages.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/file_decisions.h"
#include "cli/outcome_words.h"
#include "cli/progress_words.h"
#include "platform/standard_output.h"
#include "platform/text.h"
#include "tool/file_operation.h"
#include "vorpa.h"

namespace vorpa::cli {
namespace {

constexpr int kFailed = 2;

std::string FailureText(int32_t code) {
  if (code == VORPA_EMPTY_PATH) return "the path is empty";
  return "failed (result " + std::to_string(code) + ")";
}

}  // namespace

int RunFileCommand(const CommandLine& line) {
  const bool bCompress = line.command == Command::kCompress;
  if (line.bStdout && bCompress && platform::IsStandardOutputTerminal()) {  // as bzip2 refuses
    TellFailure("standard output",
                "is a terminal; compressed data is not written there (redirect it)");
    return kFailed;
  }
  CProgressLine progress(ProgressOptions(line.bQuiet, line.bNoProgress));
  progress.Attach();
  const char* verb = bCompress ? "compress" : "uncompress";
  const unsigned threads = tool::ThreadsToUse(line.nThreads);
  int status = 0;
  for (const auto& operand : line.operands) {
    const auto path = platform::Utf8ToUtf16(operand);
    if (!path) {
      TellFailure(operand, "the name is not valid UTF-8");
      status = status != 0 ? status : kFailed;
      continue;
    }
    const FileDecision decision = DecideFileOutput(line, *path);
    if (!decision.refusal.empty()) {
      WriteStderr("vorpa: " + decision.refusal + "\n");
      status = status != 0 ? status : kFailed;
      continue;
    }
    progress.Begin(verb, decision.bStandardInput ? "standard input" : operand);
    tool::EngineFailure failure;
    tool::FileOperation operation;
    operation.bCompress = bCompress;
    operation.strTarget = decision.target;
    operation.bExplicitTarget = !line.output.empty();
    operation.bStandardOutput = decision.bStandardOutput;
    operation.bStandardInput = decision.bStandardInput;
    operation.bKeepPartial = false;
    operation.bOnlyWhereFree = !line.bForce;
    operation.nThreads = threads;
    const char* phase = bCompress ? progress_words::kCompressing : progress_words::kDecompressing;
    const tool::ProgressFeed feed = [&progress, phase](std::uint64_t done, std::uint64_t total) {
      progress.Show(phase, done, total);
    };
    // The file operation reads the descriptor itself; the name is for this branch's engine.
    const std::u16string source = decision.bStandardInput ? u"/dev/stdin" : *path;
    const int32_t result = tool::RunFileOperation(source, operation, feed, failure);
    const bool bNamed = failure.step != tool::EngineFailure::Step::kNone;
    progress.End(result == VORPA_OK, bNamed ? "" : FailureText(result));
    if (bNamed) TellFailure(Shown(failure.strPath), EngineFailureText(failure));
    if (result == VORPA_OK && line.bVerbose && !line.bQuiet && !decision.bStandardOutput) {
      WriteStderr(platform::Utf16ToUtf8Lossy(decision.target) + "\n");
    }
    if (result != VORPA_OK && status == 0) status = result;
  }
  return status;
}

}  // namespace vorpa::cli
