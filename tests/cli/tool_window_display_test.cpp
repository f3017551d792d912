// --window on a real X server: the library's window appears while the tool
// backs up, and without the option none does. Skips itself without a display.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "progress/x11_probe.h"
#include "support/scratch_folder.h"

namespace vorpa::test {
namespace {

constexpr char kWindowName[] = "Backup / Restore";

class ToolWindowTest : public ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    if (!m_probe.IsOpen()) GTEST_SKIP() << "no display";
    std::filesystem::create_directory(Native("tree"));
    // On one thread, long enough for the probe to look several times.
    for (int i = 0; i < 8; ++i) {
      WriteBytes(Native("tree/f" + std::to_string(i)), SampleText(2'000'000));
    }
  }

  // Backs up with `options` in front; whether the tool's window was seen
  // shown at any time while it ran.
  bool WindowSeenDuringBackup(const std::vector<std::string>& options) {
    std::vector<std::string> arguments{VORPA_TOOL, "-T", "1"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    for (const char* operand : {"backup", "-f"}) arguments.emplace_back(operand);
    arguments.push_back(Native("tree").string());
    arguments.push_back(Native("day").string());
    const pid_t child = ::fork();
    if (child == 0) {
      const int quiet = ::open("/dev/null", O_WRONLY);
      ::dup2(quiet, 1);
      ::dup2(quiet, 2);
      std::vector<char*> argv;
      for (auto& argument : arguments) argv.push_back(argument.data());
      argv.push_back(nullptr);
      ::execv(VORPA_TOOL, argv.data());
      ::_exit(127);
    }
    bool bSeen = false;
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
      const Window window = m_probe.FindWindow(kWindowName, child);
      bSeen = bSeen || (window != 0 && m_probe.IsShown(window));
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return bSeen;
  }

  CX11Probe m_probe;
};

TEST_F(ToolWindowTest, TheWindowOptionShowsTheLibrarysWindowDuringABackup) {
  EXPECT_TRUE(WindowSeenDuringBackup({"--window"}));
}

TEST_F(ToolWindowTest, WithoutTheOptionNoWindowAppears) {
  EXPECT_FALSE(WindowSeenDuringBackup({}));
  EXPECT_FALSE(WindowSeenDuringBackup({"-q", "--window"})) << "-q is silent in every channel";
}

}  // namespace
}  // namespace vorpa::test
