#include "pipeline_fixture.h"

namespace vorpa::test {

Listing ListFiles(const std::filesystem::path& root, bool bRecursive) {
  Listing files;
  const auto add = [&](const std::filesystem::directory_entry& entry) {
    if (entry.is_regular_file()) {
      files[std::filesystem::relative(entry.path(), root).string()] = ReadBytes(entry.path());
    }
  };
  if (bRecursive) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) add(entry);
  } else {
    for (const auto& entry : std::filesystem::directory_iterator(root)) add(entry);
  }
  return files;
}

void MakeSampleTree(const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  fs::create_directories(root / "Bilder" / "Urlaub 2026");
  fs::create_directories(root / "leer");
  fs::create_directories(root / "文書");
  WriteBytes(root / "readme.txt", SampleText(1234));
  WriteBytes(root / "empty.dat", "");
  WriteBytes(root / "Grüße.txt", "Grüße aus Köln\n");
  WriteBytes(root / "Bilder" / "a.png", SampleText(777));
  WriteBytes(root / "Bilder" / "Urlaub 2026" / "Strand.jpg", SampleText(5'000'000));
  WriteBytes(root / "Bilder" / "Urlaub 2026" / "leer.txt", "");
  WriteBytes(root / "文書" / "報告.txt", "日本語のテキスト\n");
}

}  // namespace vorpa::test
