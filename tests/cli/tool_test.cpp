// The vorpa tool as a person runs it: exit statuses, and the progress line
// on a real pseudo-terminal.
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/scratch_folder.h"

namespace vorpa::test {
namespace {

struct Outcome {
  int status;
  std::string output;
};

// Runs the tool with stderr (and stdout) on a new pseudo-terminal.
Outcome RunOnTerminal(const std::vector<std::string>& arguments) {
  int master = -1;
  winsize size{};
  size.ws_col = 100;
  size.ws_row = 24;
  const pid_t child = ::forkpty(&master, nullptr, nullptr, &size);
  if (child == 0) {
    std::vector<char*> argv{const_cast<char*>(VORPA_TOOL)};
    for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(VORPA_TOOL, argv.data());
    ::_exit(127);
  }
  Outcome outcome{-1, ""};
  char buffer[4096];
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
  int Tool(const std::string& arguments, const std::string& redirect = "2>/dev/null") {
    return Shell(std::string("'") + VORPA_TOOL + "' " + arguments + " " + redirect);
  }
  std::string Quoted(const std::string& name) { return "'" + Native(name).string() + "'"; }
};

TEST_F(ToolTest, ExitStatusIsTheFirstFailingResult) {
  WriteBytes(Native("a"), "alpha");
  EXPECT_EQ(Tool("compress " + Quoted("a")), 0);
  EXPECT_EQ(Shell("bzip2 -t " + Quoted("a.bz2")), 0);
  EXPECT_EQ(Tool("compress " + Quoted("missing") + " " + Quoted("a")), 2);
  EXPECT_EQ(Tool("uncompress ' '"), 1);
  EXPECT_EQ(Tool("frobnicate x"), 64);
  EXPECT_EQ(Tool(""), 64);
  EXPECT_EQ(Tool("--help", ">/dev/null"), 0);
  EXPECT_EQ(Tool("--version", ">/dev/null"), 0);
}

TEST_F(ToolTest, FailureTextGoesToStderrWhenItIsNoTerminal) {
  const std::string log = Native("log").string();
  EXPECT_EQ(Tool("uncompress " + Quoted("missing.bz2"), "2>'" + log + "'"), 2);
  EXPECT_EQ(ReadBytes(log), "vorpa: " + Native("missing.bz2").string() +
                                ": Die Quelldatei konnte nicht geöffnet werden ...\n");
  EXPECT_EQ(Tool("-q uncompress " + Quoted("missing.bz2"), "2>'" + log + "'"), 2);
  EXPECT_EQ(ReadBytes(log), "");
}

TEST_F(ToolTest, ProgressLineOnATerminalIsUpdatedInPlaceAndEnded) {
  WriteBytes(Native("big"), SampleText(20'000'000));
  const Outcome outcome = RunOnTerminal({"compress", Native("big").string()});
  EXPECT_EQ(outcome.status, 0);
  const std::string& out = outcome.output;
  EXPECT_NE(out.find("Datei wird gepackt ..."), std::string::npos) << out;
  EXPECT_NE(out.find("100% Datei wurde gepackt."), std::string::npos) << out;
  EXPECT_EQ(out.back(), '\n');
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << "one line, updated in place";
  EXPECT_GE(std::count(out.begin(), out.end(), '\r'), 2);

  const Outcome quiet = RunOnTerminal({"-q", "uncompress", Native("big.bz2").string()});
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.output, "");
  EXPECT_TRUE(ReadBytes(Native("big")) == SampleText(20'000'000));
}

// -T 1 runs the exports, more the parallel engine: the same files, the same
// statuses and texts either way.
TEST_F(ToolTest, EveryThreadCountWritesBzip2sBytesAndFailsAlike) {
  const std::string text = SampleText(3'000'000);
  WriteBytes(Native("reference"), text);
  ASSERT_EQ(Shell("bzip2 -9 -k " + Quoted("reference")), 0);
  const std::string packed = ReadBytes(Native("reference.bz2"));
  const std::string log = Native("log").string();
  for (const std::string threads : {"-T 1", "-T 2", "--threads=8", ""}) {
    WriteBytes(Native("a"), text);
    EXPECT_EQ(Tool(threads + " compress " + Quoted("a")), 0) << threads;
    EXPECT_TRUE(ReadBytes(Native("a.bz2")) == packed) << threads;
    std::filesystem::remove(Native("a"));
    EXPECT_EQ(Tool(threads + " uncompress " + Quoted("a.bz2")), 0) << threads;
    EXPECT_TRUE(ReadBytes(Native("a")) == text) << threads;

    for (const std::string& damaged : {packed.substr(0, packed.size() - 7), packed + "junk"}) {
      WriteBytes(Native("d.bz2"), damaged);
      EXPECT_EQ(Tool(threads + " uncompress " + Quoted("d.bz2"), "2>'" + log + "'"), 2) << threads;
      EXPECT_EQ(ReadBytes(log),
                "vorpa: " + Native("d.bz2").string() + ": Fehler während der Dekomprimierung ...\n")
          << threads;
    }
  }
}

}  // namespace
}  // namespace vorpa::test
