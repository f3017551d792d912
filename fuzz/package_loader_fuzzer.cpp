// Feeds arbitrary bytes to CTarArchive::LoadFromFile. A load either fails,
// leaving no entries and the package's own header, or succeeds; a package
// that loaded saves and loads again to the same entries.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "package/tar_archive.h"
#include "platform/text.h"

namespace {

// The process id in the name keeps fuzzing processes that run side by side out of each other's
// files: process 4711 gets /tmp/vorpa-fuzz-4711-in.pak when TMPDIR is unset or empty.
std::string ScratchPath(const char* what) {
  const char* folder = std::getenv("TMPDIR");
  return std::string(folder && *folder ? folder : "/tmp") + "/vorpa-fuzz-" +
         std::to_string(::getpid()) + "-" + what;
}

// The static is built on the first call, so later inputs overwrite the same file instead of
// leaving one each.
const std::string& InputPath() {
  static const std::string path = ScratchPath("in.pak");
  return path;
}

const std::string& OutputPath() {
  static const std::string path = ScratchPath("out.pak");
  return path;
}

// Aborts rather than returns, so that the fuzzer keeps the input as a crash.
void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "package loader: %s\n", what);
    std::abort();
  }
}

// Compares entries by position, so a changed order counts as a difference too.
bool SameEntries(const vorpa::CTarArchive& a, const vorpa::CTarArchive& b) {
  if (a.GetCount() != b.GetCount()) return false;
  for (int i = 0; i < a.GetCount(); ++i) {
    const auto& x = a.GetAt(i);
    const auto& y = b.GetAt(i);
    if (x.GetName() != y.GetName() || x.GetFolder() != y.GetFolder() ||
        x.GetSize() != y.GetSize() || x.GetTimeCreated() != y.GetTimeCreated() ||
        x.GetTimeModified() != y.GetTimeModified() || x.GetTimeAccessed() != y.GetTimeAccessed()) {
      return false;
    }
    // The sizes are equal by now, so one bounds both reads; an empty entry's data pointer never
    // reaches memcmp.
    if (x.GetSize() > 0 && std::memcmp(x.GetData(), y.GetData(), x.GetSize()) != 0) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::FILE* file = std::fopen(InputPath().c_str(), "wb");
  Check(file != nullptr, "cannot write the input file");
  if (size > 0) std::fwrite(data, 1, size, file);
  // Closing flushes the buffered bytes, which must happen before the load below opens the file by
  // its path.
  std::fclose(file);

  const std::u16string input = vorpa::platform::Utf8ToUtf16Lossy(InputPath());
  const std::u16string output = vorpa::platform::Utf8ToUtf16Lossy(OutputPath());
  vorpa::CTarArchive archive;
  if (!archive.LoadFromFile(input)) {
    Check(archive.GetCount() == 0, "a failed load left entries");
    Check(archive.GetHeader().GetVersion() == 1.0, "a failed load left a foreign header");
    return 0;
  }
  Check(archive.SaveToFile(output), "a loaded package cannot be saved");
  // A fresh archive, so that nothing kept from the first load can hide what the save lost.
  vorpa::CTarArchive again;
  Check(again.LoadFromFile(output), "a saved package does not load");
  Check(SameEntries(archive, again), "a saved package loads to other entries");
  return 0;
}
