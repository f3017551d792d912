// The shared library as a program loads it: four symbols and nothing else.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "support/scratch_folder.h"
#include "vorpa.h"

namespace vorpa::test {
namespace {

// Runs the command through the shell and gathers its standard output until fgets returns null. If
// popen fails the result is an empty string, so the comparison in the caller fails instead of
// crashing.
std::string Output(const std::string& command) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  std::string out;
  std::array<char, 4096> buffer;
  while (pipe && std::fgets(buffer.data(), buffer.size(), pipe.get())) out += buffer.data();
  return out;
}

TEST(SharedLibraryTest, ExportsExactlyTheFourFunctions) {
  std::istringstream lines(
      Output(std::string("nm -D --defined-only '") + VORPA_SHARED_LIBRARY + "'"));
  // A set, because the order in which nm lists symbols does not matter. Each line is read as three
  // fields, and type and name are joined to "T CompressFile", where T marks a global symbol in the
  // code section.
  std::set<std::string> symbols;
  std::string address, type, name;
  while (lines >> address >> type >> name) symbols.insert(type + " " + name);
  EXPECT_EQ(symbols, (std::set<std::string>{"T CompressFile", "T CompressTarBZip",
                                            "T UncompressFile", "T UncompressTarBZip"}));
}

class LoadedLibraryTest : public ScratchTest {};

TEST_F(LoadedLibraryTest, RoundTripThroughDlopen) {
  // The function pointers fetched below are valid only while this handle is open, so it lives to
  // the end of the test. RTLD_NOW makes an unresolved symbol fail here, not at a later call.
  std::unique_ptr<void, int (*)(void*)> library(
      ::dlopen(VORPA_SHARED_LIBRARY, RTLD_NOW | RTLD_LOCAL), ::dlclose);
  ASSERT_TRUE(library) << ::dlerror();
  using FileCall = int32_t (*)(const VORPA_WCHAR*);
  auto compress = reinterpret_cast<FileCall>(::dlsym(library.get(), "CompressFile"));
  auto uncompress = reinterpret_cast<FileCall>(::dlsym(library.get(), "UncompressFile"));
  ASSERT_TRUE(compress && uncompress);

  const std::string text = SampleText(70'000);
  WriteBytes(Native("f.txt"), text);
  EXPECT_EQ(compress(Path("f.txt").c_str()), 0);
  // With the source gone, the final read can succeed only if the uncompress call wrote the file
  // again.
  std::filesystem::remove(Native("f.txt"));
  EXPECT_EQ(uncompress(Path("f.txt.bz2").c_str()), 0);
  EXPECT_TRUE(ReadBytes(Native("f.txt")) == text);
  EXPECT_EQ(compress(u" "), 1);
}

}  // namespace
}  // namespace vorpa::test
