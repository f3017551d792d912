// vorpa.exe run as a Windows program runs it: a process of its own, its
// temporary folder from TMP, its output captured. What it leaves in the
// temporary folder, and what it says, on every path.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "support/os_helpers.h"
#include "support/scratch_folder.h"

namespace vorpa::test {
namespace {

// The build names the tool by its Linux path; Wine sees / as drive Z:.
std::wstring ToolPath() {
  std::wstring path = L"Z:";
  for (const char* c = VORPA_TOOL; *c; ++c) path += *c == '/' ? L'\\' : static_cast<wchar_t>(*c);
  return path;
}

struct ToolRun {
  DWORD exitCode = 0;
  std::string output;  // standard output and error together
};

class ToolOnWindowsTest : public ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    std::filesystem::create_directory(Native("tmp"));
    m_temporary.emplace(Native("tmp"));
    std::filesystem::create_directories(Native("tree/sub"));
    WriteBytes(Native("tree/a.txt"), "alpha");
    WriteBytes(Native("tree/sub/b.txt"), SampleText(200'000));
  }
  void TearDown() override {
    m_temporary.reset();
    ScratchTest::TearDown();
  }

  // Starts the tool with `arguments`; its output goes to a file of the
  // scratch folder.
  PROCESS_INFORMATION Start(const std::wstring& arguments) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    const std::wstring log = Native("tool.log").wstring();
    m_log = ::CreateFileW(log.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                          CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = m_log;
    startup.hStdError = m_log;
    std::wstring command = L"\"" + ToolPath() + L"\" " + arguments;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                          m_folder.wstring().c_str(), &startup, &process)) {
      ADD_FAILURE() << "the tool does not start: " << ::GetLastError();
    }
    return process;
  }

  ToolRun Finish(PROCESS_INFORMATION process) {
    ToolRun run;
    ::WaitForSingleObject(process.hProcess, 120'000);
    ::GetExitCodeProcess(process.hProcess, &run.exitCode);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    ::CloseHandle(m_log);
    run.output = ReadBytes(Native("tool.log"));
    return run;
  }

  ToolRun Run(const std::wstring& arguments) { return Finish(Start(arguments)); }

  std::vector<std::string> TemporaryLeftovers() {
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::recursive_directory_iterator(Native("tmp"))) {
      names.push_back(item.path().filename().string());
    }
    return names;
  }

 private:
  std::optional<CScopedTempFolder> m_temporary;
  HANDLE m_log = INVALID_HANDLE_VALUE;
};

TEST_F(ToolOnWindowsTest, NoCommandLeavesAnythingInTheTemporaryFolder) {
  ASSERT_EQ(Run(L"backup tree day").exitCode, 0u);
  for (const wchar_t* threads : {L"-T 1", L"-T 2", L""}) {
    const std::wstring options = threads;
    const std::string label(options.begin(), options.end());
    for (const std::wstring command : {L"list day.pak.bz2", L"verify day.pak.bz2",
                                       L"verify day.pak.bz2 tree", L"restore day.pak.bz2 out"}) {
      std::filesystem::remove_all(Native("out"));
      const ToolRun run = Run(command + L" " + options);
      EXPECT_EQ(run.exitCode, 0u) << label << " " << run.output;
      EXPECT_EQ(TemporaryLeftovers(), std::vector<std::string>{})
          << std::string(command.begin(), command.end()) << " " << label;
    }
    EXPECT_EQ(ReadBytes(Native("out/sub/b.txt")), SampleText(200'000)) << label;
  }
}

}  // namespace
}  // namespace vorpa::test
