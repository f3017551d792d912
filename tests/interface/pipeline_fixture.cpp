/*
 * Builds the inputs of the pipeline tests and reads back what the pipeline left on disk. A package
 * is compressed with the library's own codec and moved to the wanted name, while the two scans
 * walk a folder for contents or for temporary names. Names pass through UTF-8, so that umlauts and
 * CJK characters compare alike whatever the native encoding.
 */
#include "pipeline_fixture.h"

#include "platform/temporary_name.h"

#include "codec/bzip2_codec.h"

namespace vorpa::test {

std::u16string PipelineTest::CompressedPackage(const std::string& packageBytes,
                                               const std::string& name) {
  WriteBytes(Native("plain.pak"), packageBytes);
  CBZip2Codec codec;
  EXPECT_TRUE(codec.Compress(Path("plain.pak"), std::nullopt, 9));
  // The codec puts its output beside plain.pak, hence the rename. It replaces an earlier archive
  // of that name but creates no folders, so for "one/day.pak.bz2" the folder must exist already.
  std::filesystem::rename(Native("plain.pak.bz2"), Native(name));
  std::filesystem::remove(Native("plain.pak"));
  listener.received.clear();
  return Path(name);
}

Listing ListFiles(const std::filesystem::path& root, bool bRecursive) {
  Listing files;
  const auto add = [&](const std::filesystem::directory_entry& entry) {
    // Folders are left out, so an empty one never shows in a listing.
    if (entry.is_regular_file()) {
      const std::u8string name = std::filesystem::relative(entry.path(), root).generic_u8string();
      files[std::string(name.begin(), name.end())] = ReadBytes(entry.path());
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
  fs::create_directories(root / u8"文書");
  WriteBytes(root / "readme.txt", SampleText(1234));
  WriteBytes(root / "empty.dat", "");
  WriteBytes(root / u8"Grüße.txt", "Grüße aus Köln\n");
  WriteBytes(root / "Bilder" / "a.png", SampleText(777));
  WriteBytes(root / "Bilder" / "Urlaub 2026" / "Strand.jpg", SampleText(5'000'000));
  WriteBytes(root / "Bilder" / "Urlaub 2026" / "leer.txt", "");
  WriteBytes(root / u8"文書" / u8"報告.txt", "日本語のテキスト\n");
}

}  // namespace vorpa::test

namespace vorpa::test {

std::vector<std::string> TemporaryFilesBelow(const std::filesystem::path& root) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    const std::u8string name = entry.path().filename().u8string();
    // Entries are not filtered by type: a folder with a temporary name is found too.
    if (platform::IsTemporaryName(U16(std::string(name.begin(), name.end())))) {
      found.push_back(entry.path().string());
    }
  }
  return found;
}

}  // namespace vorpa::test
