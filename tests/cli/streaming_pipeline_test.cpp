// The tool's own backup and restore: the package of the backup export in an
// archive of bzip2 -9's bytes at any thread count, real folders with what a
// package cannot hold, damaged archives, and trees larger than the memory
// the process may have.
#include <sys/stat.h>
#include <unistd.h>

#include <bzlib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "package/tar_archive.h"
#include "support/gcc_restrict.h"
#include "support/sanitizer.h"
#include "support/scratch_folder.h"

namespace vorpa::test {
namespace {

namespace fs = std::filesystem;

class StreamingPipelineTest : public ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    fs::create_directories(Native("tmp"));
  }

  // The tool with TMPDIR in the scratch folder, its error output kept.
  int Tool(const std::string& arguments) {
    return Shell("TMPDIR=" + Quoted("tmp") + " '" + VORPA_TOOL + "' -q " + arguments + " 2>" +
                 Quoted("stderr"));
  }
  int ToolTelling(const std::string& arguments) {
    return Shell("TMPDIR=" + Quoted("tmp") + " '" + VORPA_TOOL + "' " + arguments + " 2>" +
                 Quoted("stderr") + " </dev/null");
  }
  std::string Told() { return ReadBytes(Native("stderr")); }
  VORPA_BEGIN_IGNORING_GCC_RESTRICT
  std::string Quoted(const std::string& name) { return "'" + Native(name).string() + "'"; }
  VORPA_END_IGNORING_GCC_RESTRICT

  void MakeTree() {
    fs::create_directories(Native("tree/sub/deeper"));
    WriteBytes(Native("tree/empty"), "");
    WriteBytes(Native("tree/top.txt"), SampleText(5000));
    WriteBytes(Native("tree/sub/large.bin"), SampleText(3'000'000));
    WriteBytes(Native("tree/sub/deeper/low.txt"), "low");
    // Read once, a file's access time no longer moves when it is read again
    // (relatime), so every backup of the tree stores the same times.
    EXPECT_EQ(Shell("find " + Quoted("tree") + " -type f -exec cat {} + >/dev/null"), 0);
  }

  // The package the backup export writes for the tree, by the same walk.
  std::string ExportsPackage() {
    CTarArchive archive;
    EXPECT_TRUE(archive.AddFolder(Path("tree"), true, 0));
    EXPECT_TRUE(archive.SaveToFile(Path("export.pak")));
    return ReadBytes(Native("export.pak"));
  }

  std::string Decompressed(const std::string& archive) {
    EXPECT_EQ(Shell("bzip2 -dc " + Quoted(archive) + " > " + Quoted("plain")), 0);
    return ReadBytes(Native("plain"));
  }
};

TEST_F(StreamingPipelineTest, TheArchiveHoldsTheExportsPackageInBzip2sBytesAtAnyThreadCount) {
  MakeTree();
  const std::string package = ExportsPackage();
  WriteBytes(Native("reference.pak"), package);
  ASSERT_EQ(Shell("bzip2 -9 -k " + Quoted("reference.pak")), 0);
  for (const std::string threads : {"1", "4"}) {
    SCOPED_TRACE("-T " + threads);
    fs::remove(Native("day.pak.bz2"));
    ASSERT_EQ(Tool("-T " + threads + " backup -r " + Quoted("tree") + " " + Quoted("day")), 0);
    // The package's stream is bzip2 -9's of the export's package; the
    // account of the tree follows it as a stream of its own.
    const std::string archive = ReadBytes(Native("day.pak.bz2"));
    const std::string reference = ReadBytes(Native("reference.pak.bz2"));
    EXPECT_TRUE(archive.substr(0, reference.size()) == reference);
    EXPECT_TRUE(Decompressed("day.pak.bz2").starts_with(package + "#vorpa-supplement 1\n"));
    fs::remove_all(Native("out"));
    ASSERT_EQ(Tool("-T " + threads + " restore " + Quoted("day.pak.bz2") + " " + Quoted("out")), 0);
    EXPECT_EQ(Shell("diff -r " + Quoted("tree") + " " + Quoted("out")), 0);
    EXPECT_TRUE(fs::is_empty(Native("tmp"))) << "nothing left in the temporary folder";
  }
}

TEST_F(StreamingPipelineTest, ARealFolderNamesWhatCannotBeStoredAndStoresTheRest) {
  MakeTree();
  fs::create_symlink(Native("nowhere"), Native("tree/dangling"));
  fs::create_directory_symlink(Native("tree/sub"), Native("tree/sub-link"));
  fs::create_directories(Native("tree/empty-folder"));
  ASSERT_EQ(::mkfifo(Native("tree/pipe").c_str(), 0600), 0);
  WriteBytes(Native("tree/latin1-\xE9.txt"), "x");
  { std::ofstream sparse(Native("tree/huge.bin"), std::ios::binary); }
  fs::resize_file(Native("tree/huge.bin"), (std::uintmax_t{5} << 29));  // 2.5 GiB, no disk used

  EXPECT_EQ(ToolTelling("backup -r " + Quoted("tree") + " " + Quoted("day")), 2);
  const std::string told = Told();
  for (const std::string& line :
       {Native("tree/huge.bin").string() + ": larger than 2 GiB",
        Native("tree/latin1-\uFFFD.txt").string() + ": name not representable",
        std::string("1 pipe, socket or device")}) {
    EXPECT_NE(told.find(line), std::string::npos) << line << "\n" << told;
  }
  // Links and empty folders are in the archive's account of the tree.
  EXPECT_EQ(told.find("symbolic link"), std::string::npos) << told;
  EXPECT_EQ(told.find("empty folder"), std::string::npos) << told;
  ASSERT_EQ(Tool("restore " + Quoted("day.pak.bz2") + " " + Quoted("out")), 0);
  for (const char* stored : {"top.txt", "empty", "sub/large.bin", "sub/deeper/low.txt"}) {
    EXPECT_TRUE(ReadBytes(Native(std::string("out/") + stored)) ==
                ReadBytes(Native(std::string("tree/") + stored)))
        << stored;
  }
  EXPECT_FALSE(fs::exists(Native("out/huge.bin")));
  EXPECT_EQ(fs::read_symlink(Native("out/dangling")), Native("nowhere"));
  EXPECT_EQ(fs::read_symlink(Native("out/sub-link")), Native("tree/sub"));
  EXPECT_TRUE(fs::is_directory(Native("out/empty-folder")));
}

struct DamageCase {
  const char* label;
  std::function<std::string(const std::string& archive, const std::string& package)> damage;
  int status;
};

class DamagedArchiveTest : public StreamingPipelineTest,
                           public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedArchiveTest, RestoresNothingAndLeavesNothing) {
  MakeTree();
  ASSERT_EQ(Tool("backup -r " + Quoted("tree") + " " + Quoted("day")), 0);
  const std::string archive = ReadBytes(Native("day.pak.bz2"));
  WriteBytes(Native("bad.pak.bz2"), GetParam().damage(archive, Decompressed("day.pak.bz2")));
  fs::create_directories(Native("out"));
  for (const std::string threads : {"1", "4"}) {
    EXPECT_EQ(Tool("-T " + threads + " restore " + Quoted("bad.pak.bz2") + " " + Quoted("out")),
              GetParam().status)
        << "-T " << threads;
    EXPECT_TRUE(fs::is_empty(Native("out"))) << "not a single entry written";
    EXPECT_TRUE(fs::is_empty(Native("tmp"))) << "nothing left in the temporary folder";
  }
}

std::string Recompressed(const std::string& package) {
  std::string out(package.size() + package.size() / 50 + 1024, '\0');
  unsigned int size = static_cast<unsigned int>(out.size());
  BZ2_bzBuffToBuffCompress(out.data(), &size, const_cast<char*>(package.data()),
                           static_cast<unsigned int>(package.size()), 9, 0, 30);
  out.resize(size);
  return out;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Damage, DamagedArchiveTest,
    ::testing::Values(
        DamageCase{"cut_in_half", [](const std::string& a, const std::string&) { return a.substr(0, a.size() / 2); }, 2},
        DamageCase{"a_flipped_byte", [](const std::string& a, const std::string&) { std::string b = a; b[b.size() / 2] ^= 0x10; return b; }, 2},
        DamageCase{"a_package_cut_short", [](const std::string&, const std::string& p) { return Recompressed(p.substr(0, p.size() - 100)); }, 2},
        DamageCase{"a_package_of_another_version", [](const std::string&, const std::string& p) { std::string q = p; q[11] = '9'; return Recompressed(q); }, 2}),
    [](const auto& param_info) { return std::string(param_info.param.label); });
// clang-format on

// A tree larger than the address space the process may have: the tool
// streams it (the backup export, which holds the collection, gives 2 on such
// a tree: tests/interface/memory_limit_test.cpp).
TEST_F(StreamingPipelineTest, ATreeLargerThanTheMemoryBacksUpAndRestores) {
  if (kAddressSanitizer || kThreadSanitizer) {
    GTEST_SKIP() << "the sanitizer's shadow memory needs the address space";
  }
  fs::create_directories(Native("huge"));
  WriteBytes(Native("huge/small.txt"), "small");
  { std::ofstream sparse(Native("huge/big.bin"), std::ios::binary); }
  fs::resize_file(Native("huge/big.bin"), 700'000'000);
  const std::string limit = "ulimit -v 450000; ";  // KiB
  EXPECT_EQ(Shell(limit + "TMPDIR=" + Quoted("tmp") + " '" + VORPA_TOOL + "' -q -T 2 backup -r " +
                  Quoted("huge") + " " + Quoted("day") + " 2>/dev/null"),
            0);
  EXPECT_EQ(Shell(limit + "TMPDIR=" + Quoted("tmp") + " '" + VORPA_TOOL + "' -q -T 2 restore " +
                  Quoted("day.pak.bz2") + " " + Quoted("out") + " 2>/dev/null"),
            0);
  EXPECT_EQ(fs::file_size(Native("out/big.bin")), 700'000'000u);
  EXPECT_EQ(Shell("cmp -s " + Quoted("huge/big.bin") + " " + Quoted("out/big.bin")), 0);
}

}  // namespace
}  // namespace vorpa::test
