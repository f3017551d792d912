// Shared by the pipeline suites: a scratch folder with its own temporary
// folder, counted beeps and pauses, a listener, and sample trees.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "package/package_bytes.h"
#include "platform/filesystem.h"
#include "platform/system.h"
#include "support/os_helpers.h"
#include "support/recording_window.h"
#include "support/scratch_folder.h"
#include "vorpa.h"

namespace vorpa::test {

using Listing = std::map<std::string, std::string>;  // relative path (UTF-8, "/") -> contents

// The same UTF-16 units; on Windows the header spells them wchar_t.
inline const VORPA_WCHAR* ApiPath(const std::u16string& path) {
  return reinterpret_cast<const VORPA_WCHAR*>(path.c_str());
}

class PipelineTest : public ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    std::filesystem::create_directory(Native("tmp"));
    m_tempFolder.emplace(Native("tmp"));
    // The checks of what is left in "tmp" mean something only if the
    // library's private temporary folders really go there.
    const std::u16string probe = platform::CreatePrivateTempFolder();
    const bool bProbeIsOurs = !TempFolderIsEmpty();
    platform::RemoveFolder(probe);
    ASSERT_TRUE(bProbeIsOurs) << "the library's temporary folder is another one";
    listener.ListenToAll();
  }
  void TearDown() override {
    m_tempFolder.reset();
    ScratchTest::TearDown();
  }

  std::int32_t Backup(const std::u16string& folder, const std::u16string& target,
                      std::uint32_t recurse = 1) {
    return CompressTarBZip(ApiPath(folder), ApiPath(target), recurse);
  }
  std::int32_t Restore(const std::u16string& archive, const std::u16string& target) {
    return UncompressTarBZip(ApiPath(archive), ApiPath(target));
  }
  bool TempFolderIsEmpty() { return std::filesystem::is_empty(Native("tmp")); }
  // Writes `packageBytes` compressed as `name` (clearing what the listener
  // heard meanwhile) and returns its path.
  std::u16string CompressedPackage(const std::string& packageBytes, const std::string& name);

  int beeps = 0;
  std::vector<std::uint32_t> pauses;
  platform::CScopedSystemSeams seams{{.beep = [this] { ++beeps; },
                                      .pause = [this](std::uint32_t ms) { pauses.push_back(ms); },
                                      .messageBox = {}}};
  CRecordingWindow listener;

 private:
  std::optional<CScopedTempFolder> m_tempFolder;
};

// Every file below `root` (or only its own files), by relative path.
Listing ListFiles(const std::filesystem::path& root, bool bRecursive = true);

// The files below `root` whose names are the library's temporary ones.
std::vector<std::string> TemporaryFilesBelow(const std::filesystem::path& root);

// Nested folders, empty files, an empty folder, umlaut and CJK names and a
// 5 MB file.
void MakeSampleTree(const std::filesystem::path& root);

}  // namespace vorpa::test
