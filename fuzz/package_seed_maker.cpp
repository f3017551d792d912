// Writes a few packages into the folder named on the command line, made by
// the library's own walk and save from small trees it builds first.
#include <filesystem>
#include <fstream>
#include <string>

#include "package/tar_archive.h"
#include "platform/text.h"

namespace fs = std::filesystem;

namespace {

void Write(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

bool Pack(const fs::path& tree, const fs::path& package) {
  vorpa::CTarArchive archive;
  return archive.AddFolder(vorpa::platform::Utf8ToUtf16Lossy(tree.string()), true, 0) &&
         archive.SaveToFile(vorpa::platform::Utf8ToUtf16Lossy(package.string()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const fs::path corpus = argv[1];
  const fs::path trees = corpus / "trees";
  fs::create_directories(corpus);
  fs::create_directories(trees / "empty");
  Write(trees / "one" / "sub" / "a.txt", "abc");
  Write(trees / "mixed" / "top.txt", "top level");
  Write(trees / "mixed" / "empty.bin", "");
  Write(trees / "mixed" / "Größe €" / "deeper" / "n.txt", std::string(300, 'n'));
  Write(trees / "mixed" / "long" / std::string(200, 'x'), std::string(5000, '\x7F'));
  bool ok = true;
  for (const char* name : {"empty", "one", "mixed"}) {
    ok = Pack(trees / name, corpus / (std::string(name) + ".pak")) && ok;
  }
  fs::remove_all(trees);
  return ok ? 0 : 1;
}
