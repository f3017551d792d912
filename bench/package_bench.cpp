// Times nothing itself: bench/package.sh times it. It packs a folder tree
// into a package (save) or reads a package into memory (load), and prints
// the content bytes held and the peak resident memory, so the script can
// relate memory to the package's size.
//   package_bench save TREE PACKAGE
//   package_bench load PACKAGE
#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "package/tar_archive.h"
#include "platform/text.h"

namespace {

std::u16string Wide(const char* path) { return vorpa::platform::Utf8ToUtf16Lossy(path); }

long long ContentBytes(const vorpa::CTarArchive& archive) {
  long long total = 0;
  for (int i = 0; i < archive.GetCount(); ++i) total += archive.GetAt(i).GetSize();
  return total;
}

long long PeakResidentBytes() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<long long>(usage.ru_maxrss) * 1024;
}

}  // namespace

int main(int argc, char** argv) {
  vorpa::CTarArchive archive;
  bool ok = false;
  if (argc == 4 && std::strcmp(argv[1], "save") == 0) {
    ok = archive.AddFolder(Wide(argv[2]), true, 0) && archive.SaveToFile(Wide(argv[3]));
  } else if (argc == 3 && std::strcmp(argv[1], "load") == 0) {
    ok = archive.LoadFromFile(Wide(argv[2]));
  } else {
    std::fprintf(stderr, "usage: package_bench save TREE PACKAGE | load PACKAGE\n");
    return 2;
  }
  std::printf("%d %lld %lld\n", archive.GetCount(), ContentBytes(archive), PeakResidentBytes());
  return ok ? 0 : 1;
}
