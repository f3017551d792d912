// The vorpa tool as a person runs it: exit statuses, and the progress line
// on a real pseudo-terminal.
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <thread>

#include "support/gcc_restrict.h"
#include "support/scratch_folder.h"

namespace vorpa::test {
namespace {

// What a run on a pseudo-terminal left behind. `status` is the exit status, or -1 where the child
// did not end by exiting, as when a signal kills it. `output` holds both output streams mixed, as
// the terminal passed them on, so a newline of the tool reads as \r\n.
struct Outcome {
  int status;
  std::string output;
};

// In a child: becomes the tool with `arguments`.
[[noreturn]] void ExecTool(const std::vector<std::string>& arguments) {
  // execv wants pointers to non-const characters. They point into `arguments`, which only has to
  // live until the call replaces the process.
  std::vector<char*> argv{const_cast<char*>(VORPA_TOOL)};
  for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  // execv finds the end of the list by this null pointer.
  argv.push_back(nullptr);
  ::execv(VORPA_TOOL, argv.data());
  ::_exit(127);
}

// Runs the tool with stderr (and stdout) on a new pseudo-terminal.
Outcome RunOnTerminal(const std::vector<std::string>& arguments) {
  // The tool takes its width from the terminal, so a fixed size keeps the line's layout the same
  // on every machine.
  int master = -1;
  winsize size{};
  size.ws_col = 100;
  size.ws_row = 24;
  // The child gets the new terminal as its standard input, output and error at once, so the tool
  // sees a terminal at each of them.
  const pid_t child = ::forkpty(&master, nullptr, nullptr, &size);
  // ExecTool does not return, so everything below runs in the parent alone.
  if (child == 0) {
    ExecTool(arguments);
  }
  Outcome outcome{-1, ""};
  char buffer[4096];
  // The terminal is read to its end before the child is waited for. The other way round, a tool
  // that writes more than the terminal buffers would block, and waitpid with it.
  for (;;) {
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n <= 0) break;  // EIO once the child has gone
    outcome.output.append(buffer, static_cast<size_t>(n));
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(master);
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

class ToolTest : public ScratchTest {
 protected:
  // The arguments are pasted into a shell command as they are, so paths go through Quoted first.
  // `redirect` replaces the default instead of adding to it: a caller that redirects standard
  // output lets the error output through.
  int Tool(const std::string& arguments, const std::string& redirect = "2>/dev/null") {
    return Shell(std::string("'") + VORPA_TOOL + "' " + arguments + " " + redirect);
  }
  VORPA_BEGIN_IGNORING_GCC_RESTRICT
  std::string Quoted(const std::string& name) { return "'" + Native(name).string() + "'"; }
  VORPA_END_IGNORING_GCC_RESTRICT
};

TEST_F(ToolTest, ExitStatusIsTheFirstFailingResult) {
  WriteBytes(Native("a"), "alpha");
  EXPECT_EQ(Tool("compress " + Quoted("a")), 0);
  EXPECT_EQ(Shell("bzip2 -t " + Quoted("a.bz2")), 0);
  // The missing file comes first and a file that exists follows it. The status has to be the
  // missing one's 2, whatever comes after it.
  EXPECT_EQ(Tool("compress " + Quoted("missing") + " " + Quoted("a")), 2);
  // The inner quotes bring the single blank to the tool as a file name; without them the shell
  // would pass no argument at all.
  EXPECT_EQ(Tool("uncompress ' '"), 2);
  // A command without a file is an error in the call itself and has a status of its own, apart
  // from the 2 of an operation that failed.
  EXPECT_EQ(Tool("compress"), 64);
  // No command word: bzip2's command line, whose files are missing.
  EXPECT_EQ(Tool("frobnicate x"), 1);
  // Both texts belong on standard output, so that is what gets discarded here.
  EXPECT_EQ(Tool("--help", ">/dev/null"), 0);
  EXPECT_EQ(Tool("--version", ">/dev/null"), 0);
}

TEST_F(ToolTest, FailureTextGoesToStderrWhenItIsNoTerminal) {
  const std::string log = Native("log").string();
  // The whole log is compared, not searched: a control sequence of the progress line in it would
  // fail the test too.
  EXPECT_EQ(Tool("uncompress " + Quoted("missing.bz2"), "2>'" + log + "'"), 2);
  EXPECT_EQ(ReadBytes(log), "vorpa: " + Native("missing.bz2").string() +
                                ": cannot be opened: No such file or directory\n");
  // -q hides warnings and the line, never why a command failed.
  for (const char* command : {"-q uncompress", "uncompress -q", "--quiet compress", "-q list",
                              "-q verify", "-q restore"}) {
    SCOPED_TRACE(command);
    const std::string name = std::string(command).ends_with("compress") ? "missing" : "missing.bz2";
    // restore takes a target folder after the archive; the other commands here take the file
    // alone.
    const std::string folder = std::string(command).ends_with("restore") ? " " + Quoted("r") : "";
    EXPECT_EQ(Tool(std::string(command) + " " + Quoted(name) + folder, "2>'" + log + "'"), 2);
    // Only the prefix and the name are asked for, which leaves each command free to word its
    // reason.
    EXPECT_NE(ReadBytes(log).find("vorpa: "), std::string::npos) << ReadBytes(log);
    EXPECT_NE(ReadBytes(log).find("missing"), std::string::npos) << ReadBytes(log);
  }
}

TEST_F(ToolTest, ProgressLineOnATerminalIsUpdatedInPlaceAndEnded) {
  // Large enough that compressing goes on for a while and the line is redrawn on the way.
  WriteBytes(Native("big"), SampleText(20'000'000));
  const Outcome outcome = RunOnTerminal({"compress", Native("big").string()});
  EXPECT_EQ(outcome.status, 0);
  const std::string& out = outcome.output;
  EXPECT_NE(out.find("% compressing"), std::string::npos) << out;
  EXPECT_NE(out.find("100% compressed"), std::string::npos) << out;
  EXPECT_EQ(out.back(), '\n');
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << "one line, updated in place";
  // Every drawing starts with \r, and the terminal turns the closing newline into \r\n. One
  // drawing and the end therefore make two already.
  EXPECT_GE(std::count(out.begin(), out.end(), '\r'), 2);

  const Outcome quiet = RunOnTerminal({"-q", "uncompress", "-f", Native("big.bz2").string()});
  EXPECT_EQ(quiet.status, 0);
  // Both streams end in the same terminal, so an empty output shows that neither of them was
  // written to.
  EXPECT_EQ(quiet.output, "");
  EXPECT_TRUE(ReadBytes(Native("big")) == SampleText(20'000'000));
}

// bzip2's command line on a terminal: compressed data is neither written to
// it nor read from it, and nothing waits for a keyboard.
TEST_F(ToolTest, Bzip2CommandLineRefusesATerminalForCompressedData) {
  WriteBytes(Native("a"), "alpha");
  struct Row {
    std::vector<std::string> arguments;
    const char* told;
  };
  // In each row the terminal is at both ends, so the text tells which end was refused: standard
  // output where compressed data would be written, standard input where it would be read. The last
  // row shows that -q does not hide the refusal.
  const Row rows[] = {
      {{}, "vorpa: standard output: is a terminal"},
      {{"-"}, "vorpa: standard output: is a terminal"},
      {{"-c", Native("a").string()}, "vorpa: standard output: is a terminal"},
      {{"-d"}, "vorpa: standard input: is a terminal"},
      {{"-t"}, "vorpa: standard input: is a terminal"},
      {{"-q", "-dc", "-"}, "vorpa: standard input: is a terminal"},
  };
  for (const Row& row : rows) {
    // Nothing is ever typed on this terminal. A call that waited for input would keep the read
    // loop in RunOnTerminal, and so the test, from ending.
    const Outcome outcome = RunOnTerminal(row.arguments);
    EXPECT_EQ(outcome.status, 1) << outcome.output;
    EXPECT_NE(outcome.output.find(row.told), std::string::npos) << outcome.output;
  }
  EXPECT_TRUE(ReadBytes(Native("a")) == "alpha");
}

// Whether a temporary name of the library, or a private folder, lies below `root`.
bool HoldsTemporaryPaths(const std::filesystem::path& root) {
  // The walk runs again and again while the tool creates and removes files, so a folder may vanish
  // under it. With an error code this ends the walk instead of throwing, and the false that
  // follows means "not yet" to the waiting caller.
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(root, error);
       it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    if (error) break;
    if (it->path().filename().string().starts_with(".vorpa-")) return true;
  }
  return false;
}

// The tool on a terminal, interrupted with `signal` once `ready` says so.
Outcome InterruptOnTerminal(const std::vector<std::string>& arguments,
                            const std::filesystem::path& temporary,
                            const std::function<bool()>& ready, int signal) {
  int master = -1;
  const pid_t child = ::forkpty(&master, nullptr, nullptr, nullptr);
  // TMPDIR is set after the fork, so it reaches the tool and leaves the test's own environment as
  // it was.
  if (child == 0) {
    ::setenv("TMPDIR", temporary.c_str(), 1);
    ExecTool(arguments);
  }
  Outcome outcome{-1, ""};
  // The terminal has to be emptied while this thread waits for `ready`. Otherwise the tool could
  // block on a full buffer before it gets to the state the test wants to interrupt.
  std::thread reader([&] {
    char buffer[4096];
    for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;) {
      outcome.output.append(buffer, static_cast<std::size_t>(n));
    }
  });
  // The signal is sent after a minute even if `ready` never holds, so a test fails instead of
  // waiting forever. A child that has ended by then keeps its process number until waitpid
  // collects it, so the signal cannot reach a stranger.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!ready() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ::kill(child, signal);
  int status = 0;
  ::waitpid(child, &status, 0);
  // Join comes before close and before the output is used: until then the other thread still reads
  // from `master` and appends to `outcome.output`.
  reader.join();  // EIO once the child has gone
  ::close(master);
  // A tool killed by the signal gives -1 here. The 128 + signal that the tests expect thus shows
  // that it caught the signal, cleaned up and exited by itself.
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

TEST_F(ToolTest, TheProgressLineNamesEachPhaseInTheToolsWords) {
  std::filesystem::create_directories(Native("tree"));
  WriteBytes(Native("tree/first.txt"), SampleText(3'000'000));
  WriteBytes(Native("tree/second.txt"), SampleText(1'000));
  // The backup comes before the compress call, so that the archive holds the two text files and
  // not first.txt.bz2 as well.
  ASSERT_EQ(Tool("-q backup " + Quoted("tree") + " " + Quoted("day")), 0);
  ASSERT_EQ(Tool("-q compress " + Quoted("tree/first.txt")), 0);

  const Outcome uncompress =
      RunOnTerminal({"uncompress", "-f", Native("tree/first.txt.bz2").string()});
  EXPECT_EQ(uncompress.status, 0);
  EXPECT_NE(uncompress.output.find("% decompressing"), std::string::npos) << uncompress.output;
  EXPECT_NE(uncompress.output.find("100% decompressed"), std::string::npos);

  const Outcome restore =
      RunOnTerminal({"restore", Native("day.pak.bz2").string(), Native("restored").string()});
  EXPECT_EQ(restore.status, 0);
  EXPECT_NE(restore.output.find("writing files: "), std::string::npos) << restore.output;
  EXPECT_EQ(restore.output.find("Datei"), std::string::npos)
      << "the library's words stay in its window";
  EXPECT_EQ(restore.output.back(), '\n');
}

// The data on standard output shares the terminal with the line (as "|
// head" puts it there): a short job draws no line around it.
TEST_F(ToolTest, AShortJobWritingTheDataToStandardOutputDrawsNoLine) {
  WriteBytes(Native("a"), "one\ntwo\nthree\n");
  ASSERT_EQ(Tool("-q compress " + Quoted("a")), 0);
  // The same job through the command word and through bzip2's command line.
  for (const std::vector<std::string>& call :
       {std::vector<std::string>{"uncompress", "-c", Native("a.bz2").string()},
        std::vector<std::string>{"-dc", Native("a.bz2").string()}}) {
    const Outcome outcome = RunOnTerminal(call);
    EXPECT_EQ(outcome.status, 0);
    // The \r come from the terminal, one for each newline. The exact comparison leaves no room for
    // a drawing or a clearing sequence around the data.
    EXPECT_EQ(outcome.output, "one\r\ntwo\r\nthree\r\n") << call[0];
  }
}

// Whether every occurrence of `text` in `output` starts a line of the
// terminal: at the start, after a newline, or after the line was cleared.
bool StartsLinesOnly(const std::string& output, const std::string& text) {
  // A text that does not occur at all gives true, so a test that needs it to be there has to look
  // for it separately.
  const std::string cleared = "\r\x1b[K";
  for (std::size_t at = output.find(text); at != std::string::npos;
       at = output.find(text, at + 1)) {
    const bool bAfterNewline = at == 0 || output[at - 1] == '\n';
    // The size check comes first because `at - cleared.size()` would wrap around for a text in the
    // first three places of the output.
    const bool bAfterClearing =
        at >= cleared.size() && output.compare(at - cleared.size(), cleared.size(), cleared) == 0;
    if (!bAfterNewline && !bAfterClearing) return false;
  }
  return true;
}

// Messages and -v's names never continue the progress line: it makes way
// for them, and a report that follows the work comes after the line has
// ended with its last state.
TEST_F(ToolTest, TheProgressLineEndsBeforeAnyMessage) {
  std::filesystem::create_directories(Native("tree/empty"));
  WriteBytes(Native("tree/big"), SampleText(8'000'000));
  WriteBytes(Native("tree/small.txt"), "alpha");
  // A FIFO cannot be stored in the package. It brings about the report this test looks for, while
  // the status stays 0.
  ASSERT_EQ(Shell("mkfifo " + Quoted("tree/fifo")), 0);
  const Outcome backup =
      RunOnTerminal({"-T", "1", "backup", "-v", Native("tree").string(), Native("day").string()});
  ASSERT_EQ(backup.status, 0) << backup.output;
  const std::size_t report = backup.output.find("vorpa: ");
  ASSERT_NE(report, std::string::npos) << backup.output;
  EXPECT_TRUE(StartsLinesOnly(backup.output, "vorpa: ")) << backup.output;
  EXPECT_TRUE(StartsLinesOnly(backup.output, Native("tree/small.txt").string() + "\r\n"))
      << backup.output;
  // Everything up to the first message has to end with the finished line and its newline. Either
  // file may be the last one named, as the order in which a folder is read is not fixed.
  const std::string before = backup.output.substr(0, report);
  EXPECT_TRUE(before.ends_with("100% compressing: 2 stored, small.txt\r\n") ||
              before.ends_with("100% compressing: 2 stored, big\r\n"))
      << before;
  // `last` runs from the final clearing sequence up to the \r\n, whose two characters are taken
  // off. If its first occurrence is also the last drawing, the same state was not drawn before.
  const std::size_t lastDrawn = before.rfind("\r\x1b[K");
  const std::string last = before.substr(lastDrawn, before.size() - 2 - lastDrawn);
  EXPECT_EQ(before.find(last), lastDrawn) << "the last state drawn once";

  // One name is in the archive and the other is not: the call gives 2, yet the file that was found
  // is still restored and named.
  const Outcome restore = RunOnTerminal({"-T", "1", "restore", "-v", Native("day.pak.bz2").string(),
                                         Native("restored").string(), "small.txt", "nothere"});
  EXPECT_EQ(restore.status, 2) << restore.output;
  EXPECT_TRUE(StartsLinesOnly(restore.output, "vorpa: nothere: not found in the archive"))
      << restore.output;
  EXPECT_NE(restore.output.find("small.txt\r\n"), std::string::npos) << restore.output;
  EXPECT_TRUE(StartsLinesOnly(restore.output, "small.txt\r\n")) << restore.output;
}

// Where each of `words` first appears in `text`, in turn after the one
// before; npos from the first that does not follow.
std::vector<std::size_t> PositionsInTurn(const std::string& text,
                                         const std::vector<std::string>& words) {
  std::vector<std::size_t> positions;
  std::size_t from = 0;
  for (const std::string& word : words) {
    // The search starts at the place of the word before, and npos stays npos for all words that
    // follow. For "ab ac" the words "ac", "ab" give 3 and npos, since "ab" stands only before
    // place 3.
    from = from == std::string::npos ? from : text.find(word, from);
    positions.push_back(from);
  }
  return positions;
}

TEST_F(ToolTest, BackupAndRestoreShowTheirPhasesInTurnWithTheirCounts) {
  std::filesystem::create_directories(Native("tree/sub"));
  WriteBytes(Native("tree/first.txt"), SampleText(3'000'000));
  WriteBytes(Native("tree/sub/second.txt"), SampleText(1'000));
  WriteBytes(Native("tree/sub/third.txt"), SampleText(500));

  for (const char* threads : {"1", "4"}) {
    SCOPED_TRACE(std::string("-T ") + threads);
    const Outcome backup = RunOnTerminal(
        {"-T", threads, "backup", "-f", Native("tree").string(), Native("day").string()});
    ASSERT_EQ(backup.status, 0) << backup.output;
    // The plain "compressing: " has to come from an earlier drawing than the 100% one: in that one
    // the percentage stands before the word, so its start would lie before `from`.
    for (std::size_t at : PositionsInTurn(backup.output, {"collecting: 1 file, ", "compressing: ",
                                                          "100% compressing: 3 stored, "})) {
      EXPECT_NE(at, std::string::npos) << backup.output;
    }
    EXPECT_EQ(backup.output.back(), '\n');

    const Outcome restore = RunOnTerminal(
        {"-T", threads, "restore", Native("day.pak.bz2").string(), Native("restored").string()});
    ASSERT_EQ(restore.status, 0) << restore.output;
    // The three files make 3,000,000 + 1,000 + 500 = 3,001,500 bytes, which the line rounds to 3.0
    // MB in decimal units.
    for (std::size_t at : PositionsInTurn(
             restore.output, {"decompressing", "checking", "100% writing files: 3/3, 3.0 MB, "})) {
      EXPECT_NE(at, std::string::npos) << restore.output;
    }
    EXPECT_EQ(restore.output.back(), '\n');
    // The second round restores into a new folder again; the archive it finds in place is covered
    // by -f.
    std::filesystem::remove_all(Native("restored"));
  }
}

TEST_F(ToolTest, AnInterruptedCallRemovesItsTemporaryPathsAndEndsWith128PlusTheSignal) {
  std::filesystem::create_directories(Native("tmp"));
  std::filesystem::create_directories(Native("tree"));
  // 40 MB in all, so that one thread is still at work when the signal arrives.
  for (int i = 0; i < 20; ++i)
    WriteBytes(Native("tree/f" + std::to_string(i)), SampleText(2'000'000));
  ASSERT_EQ(Tool("backup " + Quoted("tree") + " " + Quoted("day")), 0);
  const std::string previous = ReadBytes(Native("day.pak.bz2"));
  // Without a change to the tree, a finished new archive could not be told from the old one that
  // has to stay.
  WriteBytes(Native("tree/extra"), "makes the new archive another one");

  // One thread, so that the call is still running when its archive appears.
  const Outcome backup = InterruptOnTerminal(
      {"-T", "1", "backup", "-f", Native("tree").string(), Native("day").string()}, Native("tmp"),
      [&] { return HoldsTemporaryPaths(m_folder); }, SIGINT);
  EXPECT_EQ(backup.status, 128 + SIGINT);
  ASSERT_FALSE(backup.output.empty());
  EXPECT_EQ(backup.output.back(), '\n') << "the progress line is ended";
  EXPECT_FALSE(HoldsTemporaryPaths(m_folder));
  EXPECT_TRUE(ReadBytes(Native("day.pak.bz2")) == previous) << "the previous archive stays";

  // A complete restore first, so that the interrupted one finds files in its target; f3 is
  // compared at the end to show that it is still whole.
  ASSERT_EQ(Tool("restore " + Quoted("day.pak.bz2") + " " + Quoted("restored")), 0);
  // Its package has no name: interrupted while it decompresses, on one thread.
  const auto start = std::chrono::steady_clock::now();
  const Outcome restore = InterruptOnTerminal(
      {"-T", "1", "restore", Native("day.pak.bz2").string(), Native("restored").string()},
      Native("tmp"),
      [&] { return std::chrono::steady_clock::now() - start > std::chrono::milliseconds(300); },
      SIGTERM);
  EXPECT_EQ(restore.status, 128 + SIGTERM);
  EXPECT_FALSE(HoldsTemporaryPaths(m_folder));
  EXPECT_TRUE(std::filesystem::is_empty(Native("tmp")));
  EXPECT_TRUE(ReadBytes(Native("restored/f3")) == SampleText(2'000'000));
}

TEST_F(ToolTest, AHangUpRemovesTheTemporaryFileAndKeepsTheOldArchive) {
  WriteBytes(Native("big"), SampleText(20'000'000));
  // These bytes are no bzip2 stream, so the comparison at the end tells at once whether the
  // archive was replaced.
  WriteBytes(Native("big.bz2"), "an older archive");
  std::filesystem::create_directories(Native("tmp"));
  // The signal is sent as soon as a temporary name shows up, which is while the new archive is
  // still being written on one thread.
  const Outcome compress = InterruptOnTerminal(
      {"-T", "1", "compress", "-f", Native("big").string()}, Native("tmp"),
      [&] { return HoldsTemporaryPaths(m_folder); }, SIGHUP);
  EXPECT_EQ(compress.status, 128 + SIGHUP);
  EXPECT_FALSE(HoldsTemporaryPaths(m_folder));
  EXPECT_EQ(ReadBytes(Native("big.bz2")), "an older archive");
}

// What the terminal gets once the tool's own "go to the line's start and
// clear it" is taken out.
std::string WithoutLineClearing(std::string output) {
  const std::string clear = "\r\x1b[K";
  // Each search starts from the beginning, so a sequence that only forms when its two sides join
  // is taken out too. "a\r\x1b[Kb" becomes "ab".
  for (std::size_t at; (at = output.find(clear)) != std::string::npos;)
    output.erase(at, clear.size());
  return output;
}

TEST_F(ToolTest, NamesWithControlCharactersShowThemAsQuestionMarksInTheProgressLine) {
  // Would set the window title, ring the bell and clear the screen.
  const std::string name = "e\x1b]0;pwned\x07\x1b[2J.txt";
  const std::string shown = "e?]0;pwned??[2J.txt";
  std::filesystem::create_directories(Native("tree"));
  WriteBytes(Native("tree/" + name), "alpha");
  // The order matters: restore reads the archive that the backup call before it has written.
  const std::vector<std::vector<std::string>> calls{
      {"compress", "-f", Native("tree/" + name).string()},
      {"backup", "-f", Native("tree").string(), Native("day").string()},
      {"restore", Native("day.pak.bz2").string(), Native("restored").string()}};
  for (const auto& call : calls) {
    SCOPED_TRACE(call[0]);
    const Outcome outcome = RunOnTerminal(call);
    EXPECT_EQ(outcome.status, 0);
    // The tool's own clearing sequence contains an escape character, so it has to go before the
    // search for escapes that came from the name.
    const std::string output = WithoutLineClearing(outcome.output);
    EXPECT_NE(output.find(shown), std::string::npos) << output;
    EXPECT_EQ(output.find_first_of("\x1b\x07"), std::string::npos) << output;
  }
  // Only the display is changed; the restored file has its name with the control characters in it.
  EXPECT_EQ(ReadBytes(Native("restored/" + name)), "alpha");
}

// -T 1 runs the exports, more the parallel engine: the same files, the same
// statuses and texts either way.
TEST_F(ToolTest, EveryThreadCountWritesBzip2sBytesAndFailsAlike) {
  const std::string text = SampleText(3'000'000);
  WriteBytes(Native("reference"), text);
  ASSERT_EQ(Shell("bzip2 -9 -k " + Quoted("reference")), 0);
  const std::string packed = ReadBytes(Native("reference.bz2"));
  const std::string log = Native("log").string();
  // The empty entry leaves the number of threads to the tool.
  for (const std::string threads : {"-T 1", "-T 2", "--threads=8", ""}) {
    WriteBytes(Native("a"), text);
    EXPECT_EQ(Tool(threads + " compress -f " + Quoted("a")), 0) << threads;
    EXPECT_TRUE(ReadBytes(Native("a.bz2")) == packed) << threads;
    // With the file gone, the content compared below can only come from the uncompress call.
    std::filesystem::remove(Native("a"));
    EXPECT_EQ(Tool(threads + " uncompress " + Quoted("a.bz2")), 0) << threads;
    EXPECT_TRUE(ReadBytes(Native("a")) == text) << threads;

    // The first loses its last 7 bytes and with them the stream's closing checksum, after all its
    // blocks have been read. The second is a whole stream with bytes behind it that belong to no
    // stream. Both count as damaged.
    for (const std::string& damaged : {packed.substr(0, packed.size() - 7), packed + "junk"}) {
      WriteBytes(Native("d.bz2"), damaged);
      EXPECT_EQ(Tool(threads + " uncompress -f " + Quoted("d.bz2"), "2>'" + log + "'"), 2)
          << threads;
      EXPECT_EQ(ReadBytes(log), "vorpa: " + Native("d.bz2").string() +
                                    ": decompressing failed (damaged or truncated data)\n")
          << threads;
    }
  }
}

}  // namespace
}  // namespace vorpa::test

namespace vorpa::test {
namespace {

// The engine names its files as the codec does, and replaces them whole.
TEST_F(ToolTest, TheEngineNamesAndReplacesAsTheCodecDoes) {
  const std::string text = SampleText(300'000);
  WriteBytes(Native("reference"), text);
  ASSERT_EQ(Shell("bzip2 -9 -k " + Quoted("reference")), 0);
  // The names are chosen for their length: "abcd/xy" without its last four characters is "abc", a
  // file beside the folder. A tool that cut off an ending without looking for it would write
  // there.
  std::filesystem::create_directories(Native("abcd"));
  std::filesystem::copy_file(Native("reference.bz2"), Native("abcd/xy"));
  EXPECT_EQ(Tool("-T 4 uncompress " + Quoted("abcd/xy"), "2>/dev/null"), 2) << "no .bz2 ending";
  EXPECT_FALSE(std::filesystem::exists(Native("abc"))) << "nothing beside the folder";

  // The first 1000 bytes end inside the compressed data, so the run fails after it has started to
  // read. -f permits replacing "broken", but only a complete result may do so.
  WriteBytes(Native("broken.bz2"), ReadBytes(Native("reference.bz2")).substr(0, 1000));
  WriteBytes(Native("broken"), "kept");
  EXPECT_EQ(Tool("-T 4 uncompress -f " + Quoted("broken.bz2"), "2>/dev/null"), 2);
  EXPECT_EQ(ReadBytes(Native("broken")), "kept") << "a failed run leaves the old file";
}

}  // namespace
}  // namespace vorpa::test
