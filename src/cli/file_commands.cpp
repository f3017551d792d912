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

// What a failed operation tells: the path at fault with the system's
// reason where the operation names it, else what the codec said, else
// what failed at least.
std::string FailureLines(const CProgressLine& progress, const tool::EngineFailure& failure,
                         const std::string& operand, int32_t result, bool bCompress) {
  if (failure.step != tool::EngineFailure::Step::kNone) {
    return MessageLine(failure.strPath, EngineFailureText(failure));
  }
  if (progress.HasNotifiedFailure()) return {};
  if (result == VORPA_EMPTY_PATH) return MessageLine(operand, "the path is empty");
  return MessageLine(operand, bCompress ? "compressing failed" : "decompressing failed");
}

}  // namespace

int RunFileCommand(const CommandLine& line) {
  const bool bCompress = line.command == Command::kCompress;
  if (line.bStdout && bCompress && platform::IsStandardOutputTerminal()) {  // as bzip2 refuses
    TellFailure("standard output",
                "is a terminal; compressed data is not written there (redirect it)");
    return kFailed;
  }
  CProgressLine progress(ProgressOptions(line.bQuiet, line.bNoProgress, line.bStdout));
  progress.Attach();
  const char* verb = bCompress ? "compress" : "uncompress";
  const unsigned threads = tool::ThreadsToUse(line.nThreads);
  int status = 0;
  for (const auto& operand : line.operands) {
    const auto path = platform::Utf8ToUtf16(operand);
    if (!path) {
      TellFailure(operand, "cannot be opened: the name is not valid UTF-8");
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
    const bool bDone = result == VORPA_OK;
    progress.End(bDone, bDone ? "" : FailureLines(progress, failure, operand, result, bCompress));
    // As tar -v names each member: on standard output unless the data goes there.
    if (bDone && line.bVerbose && !line.bQuiet) {
      const std::string named = Visible(operand) + "\n";
      decision.bStandardOutput ? WriteStderr(named) : WriteStdout(named);
    }
    if (result != VORPA_OK && status == 0) status = result;
  }
  return status;
}

}  // namespace vorpa::cli
