/*
 * Gives each test a folder of its own, made in SetUp and removed in TearDown, and offers helpers
 * for files, shell commands and sample data.
 */
#include "support/scratch_folder.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/text.h"

namespace vorpa::test {

void ScratchTest::SetUp() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  // Parameterized tests have slashes in their names, which would otherwise name subfolders that do
  // not exist.
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  // A new folder of this test's own: parallel test processes never meet.
  std::random_device seed;
  std::error_code error;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const auto folder = std::filesystem::temp_directory_path() /
                        ("vorpa-test-" + name + "-" + std::to_string(seed()));
    // Returns false for a folder that already exists, so a clash just draws another number.
    if (std::filesystem::create_directory(folder, error)) {
      m_folder = folder;
      return;
    }
  }
  FAIL() << "no scratch folder: " << error.message();
}

void ScratchTest::TearDown() {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the teardown.
  std::filesystem::remove_all(m_folder, ignored);
}

std::u16string ScratchTest::Path(const std::string& name) const {
  // A char8_t string makes the path read the name as UTF-8 whatever the locale.
  const std::u8string utf8(name.begin(), name.end());
  return (m_folder / std::filesystem::path(utf8)).u16string();
}

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  // A file that cannot be opened gives an empty string, just like an empty file.
  out << in.rdbuf();
  return out.str();
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

int Shell(const std::string& command) {
  const int status = std::system(command.c_str());
#if defined(_WIN32)
  return status;
#else
  // A command ended by a signal has no exit code and gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

std::string SampleText(std::size_t size) {
  static const char* const kWords[] = {"Vorpa ",  "packt ",   "Dateien ", "und ",   "Ordner ",
                                       "backup ", "restore ", "stream ",  "block ", "42\n"};
  std::string text;
  text.reserve(size + 16);
  unsigned state = 12345;
  while (text.size() < size) {
    state = state * 1103515245u + 12345u;
    // The low bits of this generator repeat quickly, so higher ones choose the word. The first
    // state is 3554416254; shifted it is 54236, which picks index 6, "restore ".
    text += kWords[(state >> 16) % 10];
  }
  // Cuts the last word to reach the exact size.
  text.resize(size);
  return text;
}

std::u16string U16(const std::string& utf8) { return platform::Utf8ToUtf16Lossy(utf8); }

}  // namespace vorpa::test
