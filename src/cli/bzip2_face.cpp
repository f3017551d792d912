// vorpa as bzip2: each operand (or standard input) compressed, decompressed
// or tested as bzip2 1.0.8 does it, with its refusals and its exit
// statuses, the highest of all operands winning.
#include <algorithm>
#include <optional>

#include "cli/backup_messages.h"
#include "cli/bzip2_command_line.h"
#include "cli/bzip2_names.h"
#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/outcome_words.h"
#include "cli/progress_words.h"
#include "platform/file.h"
#include "platform/filesystem.h"
#include "platform/path.h"
#include "platform/standard_output.h"
#include "platform/system.h"
#include "platform/terminal.h"
#include "platform/text.h"
#include "tool/file_operation.h"
#include "vorpa.h"

namespace vorpa::cli {
namespace {

// The numbers rise with gravity, because the statuses of several operands are merged by taking the
// larger.
constexpr int kEnvironment = 1;
constexpr int kCorruptInput = 2;
constexpr int kInternal = 3;

constexpr char kStandardInputName[] = "standard input";
// What the file operation is given for standard input; it reads the
// descriptor, not this name.
constexpr char16_t kStandardInputPath[] = u"/dev/stdin";

// The status a failed operation stands for: the system's faults are the
// environment's, damaged data the input's, the engine's own account inside
// a compression ours.
int StatusOf(bool bCompress, const tool::EngineFailure& failure) {
  using Step = tool::EngineFailure::Step;
  // Tells a verdict of the engine from a fault around it: running out of memory while
  // decompressing is status 1, while data the engine rejects is status 2.
  const bool bEngine = failure.reason.kind == tool::Reason::Kind::kEngine;
  switch (failure.step) {
    case Step::kOpening:
    case Step::kCreating:
    case Step::kWriting: return kEnvironment;
    case Step::kCompressing: return bEngine ? kInternal : kEnvironment;
    case Step::kDecompressing: return bEngine ? kCorruptInput : kEnvironment;
    case Step::kNone: break;
  }
  // Reached when the failure names no step. Decompressing and testing then blame the input,
  // compressing the environment.
  return bCompress ? kEnvironment : kCorruptInput;
}

// What lies at `path`, links not followed.
platform::BeneathKind KindOf(const std::u16string& path, platform::FileStatus& status) {
  const std::size_t separator = path.find_last_of(u"/\\");
  // A bare name is looked up in the current folder. Otherwise the path is split at the last slash:
  // "a/b.bz2" becomes "b.bz2" beneath "a".
  if (separator == std::u16string::npos) return platform::InspectBeneath(u".", path, status);
  // A slash at position 0 would leave an empty folder name, so "/b.bz2" is looked up beneath "/".
  const std::u16string folder = separator == 0 ? u"/" : path.substr(0, separator);
  return platform::InspectBeneath(folder, path.substr(separator + 1), status);
}

// Empty when `path` opens and, unless compressing, starts as bzip2 data does.
// A pipe or a device (taken with -f) is read once, by the pipeline.
std::string OpenRefusal(const std::u16string& path, bool bMagic, int& status) {
  platform::FileStatus kind;
  if (platform::GetFileStatus(path, kind) && kind.bIsSpecial) return {};
  platform::CFile file;
  if (!file.OpenForReading(path, platform::ShareMode::kRead)) {
    status = kEnvironment;
    return "cannot be opened: " + platform::SystemErrorText(file.LastOpenError());
  }
  if (!bMagic) return {};
  char magic[3] = {};
  // A file shorter than three bytes, even an empty one, counts as corrupt input. The block size
  // digit after "BZh" is not looked at here.
  if (file.Read(magic, sizeof magic) < sizeof magic || magic[0] != 'B' || magic[1] != 'Z' ||
      magic[2] != 'h') {
    status = kCorruptInput;
    return "not bzip2 data (it does not start with \"BZh\")";
  }
  return {};
}

// Whether the data goes to standard output, which may share the terminal.
bool WritesStandardOutput(const Bzip2CommandLine& line) {
  // Testing writes no data, even when an operand is "-".
  if (line.mode == Bzip2Mode::kTest) return false;
  // A single "-" among many files is enough, since the progress line is set up once for the whole
  // run.
  return line.bStdout || line.operands.empty() ||
         std::find(line.operands.begin(), line.operands.end(), "-") != line.operands.end();
}

// Serves all operands of one run. It keeps the highest status so far and a single progress line,
// so one operand's failure does not stop the next. Status() has its final value only after the
// last operand. The command line is held by reference and has to outlive the object.
class CBzip2Face {
 public:
  explicit CBzip2Face(const Bzip2CommandLine& line)
      : m_line(line), m_progress(ProgressOptions(line.bQuiet, false, WritesStandardOutput(line))) {
    m_progress.Attach();
  }

  void RunOperand(const std::string& operand) {
    // Counts "-" as well; RunFile uses the number to tell whether an operand is the first.
    ++m_nOperands;
    if (operand == "-") {
      RunFilter();
    } else {
      RunFile(operand);
    }
  }

  // Handles standard input, for "-" or for no operand at all. Which end may not be a terminal
  // depends on the direction: the output when compressing, the input when decompressing or
  // testing.
  void RunFilter() {
    if (IsCompress() && platform::IsStandardOutputTerminal()) {
      return Fail(kEnvironment, "standard output",
                  "is a terminal; compressed data is not written there (redirect it)");
    }
    if (!IsCompress() && platform::IsStandardInputTerminal()) {
      return Fail(kEnvironment, kStandardInputName,
                  "is a terminal; compressed data is not read from there (redirect it)");
    }
    tool::FileOperation operation = Operation();
    operation.bStandardInput = true;
    operation.bStandardOutput = true;
    Run(kStandardInputPath, kStandardInputName, operation);
  }

  // Makes its checks before any output is created, and each refusal returns with the input
  // untouched. The input is removed at the very end, once the output is complete.
  void RunFile(const std::string& operand) {
    const auto path = platform::Utf8ToUtf16(operand);
    if (!path) return Fail(kEnvironment, operand, "the name is not valid UTF-8");
    // True when an output file is to take the input's place. The refusals of links, special files
    // and further names below apply only then, as -c and -t leave the input alone.
    const bool bToFile = !m_line.bStdout && m_line.mode != Bzip2Mode::kTest;
    platform::FileStatus status;
    const platform::BeneathKind kind = KindOf(*path, status);
    // Refused in every mode, and -f does not change that.
    if (kind == platform::BeneathKind::kOther && status.bIsFolder) {
      return Fail(kEnvironment, operand, std::string("not ") + Done() + ": a folder");
    }
    // A missing file is let through here, so that the attempt to open it gives the system's own
    // words.
    if (kind != platform::BeneathKind::kRegularFile && kind != platform::BeneathKind::kMissing &&
        bToFile && !m_line.bForce) {
      return Fail(kEnvironment, operand,
                  std::string("not ") + Done() +
                      ": a link, a pipe or a device, no regular file (-f to take it)");
    }
    // Its other names would keep the input that this one loses.
    if (kind == platform::BeneathKind::kRegularFile && status.nLinks > 1 && bToFile &&
        !m_line.bForce) {
      // The count includes the name given: nLinks of 3 is told as "2 other links".
      const std::uint32_t others = status.nLinks - 1;
      return Fail(kEnvironment, operand,
                  std::string("not ") + Done() + ": it has " + std::to_string(others) +
                      (others == 1 ? " other link" : " other links") + " (-f to take it)");
    }
    // Holds with -c and -f too. With -q the warning is silent, but the status still rises to 1.
    if (IsCompress() && !CompressedEndingOf(*path).empty()) {
      Warn(operand, "already ends in " + platform::Utf16ToUtf8Lossy(CompressedEndingOf(*path)) +
                        "; skipped");
      m_nStatus = std::max(m_nStatus, kEnvironment);
      return;
    }
    if (!bToFile && IsCompress() && platform::IsStandardOutputTerminal()) {
      return Fail(kEnvironment, "standard output",
                  "is a terminal; compressed data is not written there (redirect it)");
    }
    // Has a meaning only when OpenRefusal returns a reason. The "BZh" test is asked for when
    // decompressing or testing, not when compressing.
    int refused = 0;
    if (std::string reason = OpenRefusal(*path, !IsCompress(), refused); !reason.empty()) {
      // A word meant as a command ("extract") is no file either.
      const std::string meant = ClosestCommand(operand);
      // The hint is limited to the first operand, the only place where a command word would stand.
      if (kind == platform::BeneathKind::kMissing && !meant.empty() && m_nOperands == 1) {
        reason += "; no command '" + operand + "' either (did you mean 'vorpa " + meant + "'?)";
      }
      return Fail(refused, operand, reason);
    }
    tool::FileOperation operation = Operation();
    operation.bStandardOutput = !bToFile;
    if (bToFile) {
      operation.bExplicitTarget = true;
      // Compressing appends its ending to the whole name, so "a.txt" becomes "a.txt.bz2".
      // Decompressing derives the name from the ending and may print a warning on the way.
      operation.strTarget = IsCompress() ? *path + u".bz2" : DecompressedTarget(*path, operand);
    }
    // 0 means no objection, and also stands in when no output file is made. Another value is a
    // system error number, told against the output's name and not the operand's.
    if (const int why =
            bToFile ? platform::WhyNoNameBeneath(platform::FileNameOf(operation.strTarget)) : 0;
        why != 0) {
      return Fail(kEnvironment, Shown(operation.strTarget), platform::SystemErrorText(why));
    }
    // Refuses before any work is done; bOnlyWhereFree, set under the same condition, carries the
    // rule on into the operation itself. This call overwrites the input's status, so nothing after
    // it may rely on those fields.
    if (bToFile && !m_line.bForce && platform::GetFileStatus(operation.strTarget, status)) {
      return Fail(kEnvironment, Shown(operation.strTarget),
                  "exists; not replaced (-f to replace it)");
    }
    // The input goes only if the run succeeded, wrote to a file and -k was not given. This order
    // matters: removing it earlier could lose the only copy.
    if (!Run(*path, operand, operation) || !bToFile || m_line.bKeep) return;
    if (!platform::RemoveFile(*path)) {
      // The output stays, so both files exist now, and the status rises to 1.
      Fail(kEnvironment, operand, "cannot be removed (the output is complete)");
    }
  }

  int Status() const { return m_nStatus; }

 private:
  bool IsCompress() const { return m_line.mode == Bzip2Mode::kCompress; }

  const char* Done() const {
    return m_line.mode == Bzip2Mode::kCompress     ? "compressed"
           : m_line.mode == Bzip2Mode::kDecompress ? "decompressed"
                                                   : "tested";
  }

  // Holds the settings that files and standard input share. The callers add where the data comes
  // from and goes to before they pass it to Run.
  tool::FileOperation Operation() const {
    tool::FileOperation operation;
    operation.bCompress = IsCompress();
    operation.bTestOnly = m_line.mode == Bzip2Mode::kTest;
    operation.bBzip2Verdict = !operation.bCompress;
    operation.nLevel = m_line.nLevel;
    operation.bKeepPartial = false;
    operation.bOnlyWhereFree = !m_line.bForce;  // as bzip2 creates its output exclusively
    operation.nThreads = tool::ThreadsToUse(m_line.nThreads);
    return operation;
  }

  std::u16string DecompressedTarget(const std::u16string& path, const std::string& operand) {
    DecompressedName name = DecompressedNameOf(path);
    if (name.bGuessed) {
      Warn(operand, "no known ending (.bz2, .bz, .tbz2, .tbz); writing " + Shown(name.name));
    }
    return name.name;
  }

  // True when the operation succeeded.
  bool Run(const std::u16string& source, const std::string& shown,
           const tool::FileOperation& operation) {
    const char* verb = m_line.mode == Bzip2Mode::kCompress     ? "compress"
                       : m_line.mode == Bzip2Mode::kDecompress ? "uncompress"
                                                               : "test";
    // Opens the progress line for this operand; End below closes it on success and on failure
    // alike, before any warning or -v line is written.
    m_progress.Begin(verb, shown);
    const char* phase =
        IsCompress() ? progress_words::kCompressing : progress_words::kDecompressing;
    const tool::ProgressFeed feed = [this, phase](std::uint64_t done, std::uint64_t total) {
      m_progress.Show(phase, done, total);
    };
    tool::EngineFailure failure;
    tool::FileOperationNotes notes;
    const std::int32_t result = tool::RunFileOperation(source, operation, feed, failure, &notes);
    const bool bNamed = failure.step != tool::EngineFailure::Step::kNone;
    const bool bDone = result == VORPA_OK;
    const char* unnamed = IsCompress() ? "compressing failed" : "decompressing failed";
    // Stays empty when the failure names no step and the progress line has already told of one, so
    // that people do not read it twice. A named failure is told with its own path, which need not
    // be the operand's.
    std::string told;
    if (bNamed) {
      told = MessageLine(failure.strPath, EngineFailureText(failure));
    } else if (!m_progress.HasNotifiedFailure()) {
      told = MessageLine(shown, unnamed);
    }
    m_progress.End(bDone, bDone ? "" : told);
    if (!bDone) {
      m_nStatus = std::max(m_nStatus, StatusOf(IsCompress(), failure));
      return false;
    }
    // The data before those bytes was good, so this warns without raising the status.
    if (notes.bTrailingGarbage) Warn(shown, "bytes after the last bzip2 stream ignored");
    // -q wins over -v. The line is "a.bz2: ok" for a test, "a.bz2: decompressed" for standard
    // output, and "a.bz2 -> a" for a file.
    if (m_line.nVerbosity > 0 && !m_line.bQuiet) {
      const std::string name = Visible(shown);
      WriteStderr(operation.bTestOnly         ? name + ": ok\n"
                  : operation.bStandardOutput ? name + ": " + Done() + "\n"
                                              : name + " -> " + Shown(operation.strTarget) + "\n");
    }
    return true;
  }

  // Prints even with -q. Taking the larger status means that a missing file (1) after a corrupt
  // one (2) leaves the result at 2.
  void Fail(int status, const std::string& name, const std::string& reason) {
    WriteStderr(MessageLine(name, reason));
    m_nStatus = std::max(m_nStatus, status);
  }

  // Leaves the status alone; a caller whose warning should count raises it separately.
  void Warn(const std::string& name, const std::string& text) {
    if (!m_line.bQuiet) WriteStderr(MessageLine(name, "warning: " + text));
  }

  const Bzip2CommandLine& m_line;
  CProgressLine m_progress;
  int m_nStatus = 0;
  int m_nOperands = 0;
};

}  // namespace

int RunBzip2Face(const Bzip2CommandLine& line) {
  CBzip2Face face(line);
  if (line.operands.empty()) {
    face.RunFilter();
  } else {
    for (const std::string& operand : line.operands) face.RunOperand(operand);
  }
  return face.Status();
}

// Runs the tool's own test command through the same code. With no operands it tests standard
// input.
int RunTest(const CommandLine& line) {
  Bzip2CommandLine test;
  test.mode = Bzip2Mode::kTest;
  test.bQuiet = line.bQuiet;
  test.nVerbosity = line.bVerbose ? 1 : 0;
  test.nThreads = line.nThreads;
  test.operands = line.operands;
  // The tool's command has one status for failure, so 1, 2 and 3 all become kArchiveUnreadable;
  // even a file that is merely missing is reported that way.
  return RunBzip2Face(test) == 0 ? 0 : kArchiveUnreadable;
}

}  // namespace vorpa::cli
