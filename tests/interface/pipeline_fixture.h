// Shared by the pipeline suites: a scratch folder with its own temporary
// folder, counted beeps and pauses, a listener, and sample trees.
#pragma once

#include <cstdlib>
#include <map>
#include <string>

#include "platform/system.h"
#include "support/recording_window.h"
#include "support/scratch_folder.h"
#include "vorpa.h"

namespace vorpa::test {

using Listing = std::map<std::string, std::string>;  // relative path -> contents

class PipelineTest : public ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    const char* previous = std::getenv("TMPDIR");
    m_previousTmpdir = previous ? std::optional<std::string>(previous) : std::nullopt;
    std::filesystem::create_directory(Native("tmp"));
    ::setenv("TMPDIR", Native("tmp").c_str(), 1);
    listener.ListenToAll();
  }
  void TearDown() override {
    if (m_previousTmpdir) {
      ::setenv("TMPDIR", m_previousTmpdir->c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
    ScratchTest::TearDown();
  }

  std::int32_t Backup(const std::u16string& folder, const std::u16string& target,
                      std::uint32_t recurse = 1) {
    return CompressTarBZip(folder.c_str(), target.c_str(), recurse);
  }
  std::int32_t Restore(const std::u16string& archive, const std::u16string& target) {
    return UncompressTarBZip(archive.c_str(), target.c_str());
  }
  bool TempFolderIsEmpty() { return std::filesystem::is_empty(Native("tmp")); }

  int beeps = 0;
  std::vector<std::uint32_t> pauses;
  platform::CScopedSystemSeams seams{{.beep = [this] { ++beeps; },
                                      .pause = [this](std::uint32_t ms) { pauses.push_back(ms); },
                                      .messageBox = {}}};
  CRecordingWindow listener;

 private:
  std::optional<std::string> m_previousTmpdir;
};

// Every file below `root` (or only its own files), by relative path.
Listing ListFiles(const std::filesystem::path& root, bool bRecursive = true);

// Nested folders, empty files, an empty folder, umlaut and CJK names and a
// 5 MB file.
void MakeSampleTree(const std::filesystem::path& root);

}  // namespace vorpa::test
