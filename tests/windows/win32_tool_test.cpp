// vorpa.exe run as a Windows program runs it: a process of its own, its
// temporary folder from TMP, its output captured. What it leaves in the
// temporary folder, and what it says, on every path.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "package/package_bytes.h"
#include "platform/system.h"
#include "platform/temporary_name.h"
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

  // `records` as a compressed package "NAME.pak.bz2", made by the tool.
  void WriteArchive(const std::string& name, std::initializer_list<RecordBytes> records) {
    WriteBytes(Native(name + ".pak"), Package(records));
    const std::wstring package(name.begin(), name.end());
    ASSERT_EQ(Run(L"compress " + package + L".pak").exitCode, 0u);
  }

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

// The archive written inside the folder keeps readers out, and Windows
// tells no file number by path: it is known by its full path, in any case,
// and so is the one it replaces.
TEST_F(ToolOnWindowsTest, TheArchiveIsNeverStoredInItself) {
  for (const wchar_t* command : {L"backup tree tree\\day", L"backup -f TREE tree\\DAY"}) {
    const ToolRun run = Run(command);
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_NE(run.output.find("file is the archive; not stored"), std::string::npos) << run.output;
    const ToolRun listing = Run(L"list tree\\day.pak.bz2");
    EXPECT_NE(listing.output.find("2 files, 200005 bytes"), std::string::npos) << listing.output;
  }
}

TEST_F(ToolOnWindowsTest, ARestoreWritesTheFirstOfTwoEntriesThatDifferOnlyInCase) {
  WriteArchive("twins", {FileRecord(u"A.txt", "first"), FileRecord(u"x", "first x", u"Sub\\"),
                         FileRecord(u"a.txt", "later"), FileRecord(u"x", "later x", u"sub\\")});
  const ToolRun run = Run(L"restore twins.pak.bz2 out");
  EXPECT_EQ(run.exitCode, 2u) << run.output;
  EXPECT_EQ(ReadBytes(Native("out/A.txt")), "first");
  EXPECT_EQ(ReadBytes(Native("out/Sub/x")), "first x");
  EXPECT_NE(run.output.find("out\\a.txt: an earlier entry"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("out\\sub\\x: an earlier entry"), std::string::npos) << run.output;
}

// Each message names the path at fault and the system's reason.
TEST_F(ToolOnWindowsTest, MessagesNameThePathAndTheSystemsReason) {
  WriteArchive("odd", {FileRecord(u"trailing.", "x"), FileRecord(u"NUL", "x"),
                       FileRecord(u"fine.txt", "kept")});
  ToolRun run = Run(L"restore odd.pak.bz2 out");
  EXPECT_EQ(run.exitCode, 2u) << run.output;
  EXPECT_NE(run.output.find("out\\trailing.: cannot be created: name not allowed on Windows"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("out\\NUL: cannot be created: name not allowed on Windows"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(ReadBytes(Native("out/fine.txt")), "kept");

  WriteBytes(Native("f.txt"), "original");
  ASSERT_EQ(Run(L"compress f.txt").exitCode, 0u);
  run = Run(L"uncompress f.txt.bz2 -o NUL");
  EXPECT_NE(run.exitCode, 0u);
  EXPECT_NE(run.output.find("vorpa: NUL: name not allowed on Windows"), std::string::npos)
      << run.output;

  run = Run(L"backup tree NUL");
  EXPECT_NE(run.exitCode, 0u);
  EXPECT_NE(run.output.find("NUL.pak.bz2: name not allowed on Windows"), std::string::npos)
      << run.output;

  // Another program reads the output and lets nobody replace it.
  const HANDLE holder = ::CreateFileW(Native("f.txt").c_str(), GENERIC_READ, FILE_SHARE_READ,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  run = Run(L"uncompress -f f.txt.bz2");
  ::CloseHandle(holder);
  EXPECT_NE(run.exitCode, 0u);
  // Windows: "The process cannot access the file because it is being used by
  // another process"; Wine words it its own way.
  EXPECT_NE(run.output.find("f.txt: cannot be created: " +
                            platform::SystemErrorText(ERROR_SHARING_VIOLATION)),
            std::string::npos)
      << run.output;
  EXPECT_EQ(ReadBytes(Native("f.txt")), "original");
  EXPECT_EQ(TemporaryLeftovers(), std::vector<std::string>{});
}

// Files are reached by their "\\?\" paths: a temporary folder deeper than
// 260 characters serves as well as any.
TEST_F(ToolOnWindowsTest, ATemporaryFolderOfMoreThan260CharactersServes) {
  std::wstring deep = L"\\\\?\\" + Native("long").wstring();
  ASSERT_TRUE(::CreateDirectoryW(deep.c_str(), nullptr));
  while (deep.size() < 300) {
    deep += L"\\" + std::wstring(40, L'd');
    ASSERT_TRUE(::CreateDirectoryW(deep.c_str(), nullptr));
  }
  const std::wstring folder = deep.substr(4);
  ASSERT_EQ(Run(L"backup tree day").exitCode, 0u);
  CScopedTempFolder longTemporary(folder);
  for (const std::wstring command : {L"list day.pak.bz2 -T 1", L"restore day.pak.bz2 out -T 1"}) {
    const ToolRun run = Run(command);
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    WIN32_FIND_DATAW data{};
    const HANDLE search = ::FindFirstFileW((deep + L"\\*").c_str(), &data);
    int names = 0;
    if (search != INVALID_HANDLE_VALUE) {
      do {
        ++names;
      } while (::FindNextFileW(search, &data));
      ::FindClose(search);
    }
    EXPECT_EQ(names, 2) << "only . and .. left";
  }
  EXPECT_EQ(ReadBytes(Native("out/a.txt")), "alpha");
  while (deep.size() > 4 + Native("long").wstring().size()) {
    ::RemoveDirectoryW(deep.c_str());
    deep.resize(deep.find_last_of(L'\\'));
  }
}

// A run killed during a restore leaves staged names beside the final ones,
// never a partial file under a final name, and nothing in the temporary
// folder; the next restore into that folder removes the staged names.
TEST_F(ToolOnWindowsTest, ALaterRunRemovesWhatAKilledRestoreLeftBehind) {
  WriteBytes(Native("tree/big.txt"), SampleText(20'000'000));
  ASSERT_EQ(Run(L"backup tree big").exitCode, 0u);
  const auto Staged = [this] {
    std::vector<std::string> names;
    if (!std::filesystem::exists(Native("out"))) return names;
    for (const auto& item : std::filesystem::directory_iterator(Native("out"))) {
      const std::u16string name = item.path().filename().u16string();
      if (platform::IsTemporaryName(name)) names.push_back(item.path().filename().string());
    }
    return names;
  };
  for (const wchar_t* threads : {L"-T 1", L"-T 2"}) {
    const std::wstring options = threads;
    const std::string label(options.begin(), options.end());
    std::filesystem::remove_all(Native("out"));
    const PROCESS_INFORMATION killed = Start(L"restore big.pak.bz2 out " + options);
    bool bStarted = false;
    for (int wait = 0; wait < 4000 && !bStarted; ++wait) {
      bStarted = !Staged().empty();
      if (!bStarted) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::TerminateProcess(killed.hProcess, 9);
    Finish(killed);
    ASSERT_TRUE(bStarted) << label;
    EXPECT_FALSE(std::filesystem::exists(Native("out/big.txt"))) << label;
    EXPECT_EQ(TemporaryLeftovers(), std::vector<std::string>{}) << label;

    const ToolRun later = Run(L"restore big.pak.bz2 out " + options);
    EXPECT_EQ(later.exitCode, 0u) << label << " " << later.output;
    EXPECT_EQ(Staged(), std::vector<std::string>{}) << label;
    EXPECT_EQ(ReadBytes(Native("out/big.txt")), SampleText(20'000'000)) << label;
  }
}

// A drive with no room for the output: the commands fail, and nothing is
// left under the final name or beside it. The drive is a small tmpfs that
// scripts/run-wine-suite.sh maps as VORPA_SMALL_DRIVE.
TEST_F(ToolOnWindowsTest, OntoAFullDriveNothingIsLeftUnderTheFinalName) {
  const char* drive = std::getenv("VORPA_SMALL_DRIVE");
  if (!drive) GTEST_SKIP() << "no small drive mapped";
  const std::filesystem::path root = std::string(drive) + "\\";
  std::filesystem::remove_all(root / "full");
  std::filesystem::create_directory(root / "full");
  const std::filesystem::path full = root / "full";
  std::string random(700'000, '\0');
  std::uint32_t seed = 12345;
  for (char& c : random) c = static_cast<char>((seed = seed * 1664525 + 1013904223) >> 24);
  WriteBytes(full / "r.bin", random);
  WriteBytes(Native("z.txt"), std::string(2'000'000, 'z'));
  ASSERT_EQ(Run(L"compress -o " + (full / "z.txt.bz2").wstring() + L" z.txt").exitCode, 0u);
  WriteBytes(Native("tree/r.bin"), random);

  struct FullCase {
    const char* label;
    std::wstring command;
    const char* finalName;
  };
  const FullCase cases[] = {
      {"compress", L"compress " + (full / "r.bin").wstring(), "r.bin.bz2"},
      {"uncompress", L"uncompress " + (full / "z.txt.bz2").wstring(), "z.txt"},
      {"backup", L"backup tree " + (full / "bk").wstring(), "bk.pak.bz2"},
      {"bzip2_keep", L"-k " + (full / "r.bin").wstring(), "r.bin.bz2"},
      {"bzip2_decompress_keep", L"-dk " + (full / "z.txt.bz2").wstring(), "z.txt"},
  };
  for (const auto& c : cases) {
    const ToolRun run = Run(c.command);
    EXPECT_NE(run.exitCode, 0u) << c.label << " " << run.output;
    EXPECT_NE(run.output.find(platform::SystemErrorText(ERROR_DISK_FULL)), std::string::npos)
        << c.label << " " << run.output;
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(full)) {
      names.push_back(item.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"r.bin", "z.txt.bz2"})) << c.label;
  }
  std::filesystem::remove_all(full);
}

}  // namespace
}  // namespace vorpa::test
