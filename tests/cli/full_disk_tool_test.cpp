// The tool writing onto a disk that fills up (a small tmpfs, mounted as
// root; skipped otherwise): exit 2 and one message naming the file that
// could not be written and the full disk as the reason.
#include <gtest/gtest.h>

#include <optional>

#include "support/posix/small_mount.h"
#include "support/scratch_folder.h"

namespace vorpa::test {
namespace {

struct FullDiskRow {
  const char* label;
  const char* arguments;  // SMALL: the full disk's folder
  const char* atFault;    // below SMALL
};

class FullDiskToolTest : public ScratchTest, public ::testing::WithParamInterface<FullDiskRow> {
 protected:
  void TearDown() override {
    m_mount.reset();  // before the scratch folder goes
    ScratchTest::TearDown();
  }
  std::optional<CScopedSmallMount> m_mount;
};

std::string Replaced(std::string text, const std::string& word, const std::string& by) {
  for (std::size_t at; (at = text.find(word)) != std::string::npos;)
    text.replace(at, word.size(), by);
  return text;
}

TEST_P(FullDiskToolTest, NamesTheFileThatDidNotFitAndTheFullDisk) {
  std::filesystem::create_directory(Native("tree"));
  WriteBytes(Native("tree/noise"), RandomBytes(2 << 20, 7));
  const std::string tool = std::string("'") + VORPA_TOOL + "' ";
  const std::string small = Native("small").string();
  m_mount.emplace(Native("small"), 1 << 20);
  if (!m_mount->Mounted()) GTEST_SKIP() << m_mount->WhyNot();
  WriteBytes(Native("small/noise"), RandomBytes(600 << 10, 8));
  ASSERT_EQ(Shell("head -c 8000000 /dev/zero | bzip2 > '" + small + "/zeros.bz2'"), 0);

  const std::string log = Native("log").string();
  const std::string arguments = Replaced(GetParam().arguments, "SMALL", small);
  EXPECT_EQ(
      Shell("cd '" + m_folder.string() + "' && " + tool + "-T 2 " + arguments + " 2>'" + log + "'"),
      2);
  const std::string expected = "vorpa: " + small + "/" + GetParam().atFault +
                               ": cannot be written: No space left on device\n";
  EXPECT_NE(ReadBytes(log).find(expected), std::string::npos) << ReadBytes(log);
}

// A restore decompresses nothing into the temporary folder: a full one is
// no matter to it. A full target is, and leaves the target as it was.
TEST_F(FullDiskToolTest, ARestoreNeedsNoTemporarySpaceAndAFullTargetKeepsItAsItWas) {
  std::filesystem::create_directory(Native("tree"));
  WriteBytes(Native("tree/zeros"), std::string(8 << 20, '\0'));
  const std::string tool = std::string("'") + VORPA_TOOL + "' ";
  ASSERT_EQ(
      Shell(tool + "-q backup '" + Native("tree").string() + "' '" + Native("day").string() + "'"),
      0);
  m_mount.emplace(Native("small"), 1 << 20);
  if (!m_mount->Mounted()) GTEST_SKIP() << m_mount->WhyNot();
  const std::string log = Native("log").string();
  EXPECT_EQ(
      Shell("TMPDIR='" + Native("small").string() + "' " + tool + "-T 2 restore '" +
            Native("day.pak.bz2").string() + "' '" + Native("r").string() + "' 2>'" + log + "'"),
      0)
      << ReadBytes(log);
  EXPECT_TRUE(std::filesystem::is_empty(Native("small")));

  // Into the full folder: an old file there stays whole, nothing new is left.
  WriteBytes(Native("small/zeros"), "the old one");
  EXPECT_EQ(Shell(tool + "-T 2 restore '" + Native("day.pak.bz2").string() + "' '" +
                  Native("small").string() + "' 2>'" + log + "'"),
            2);
  const std::string message = ReadBytes(log);
  EXPECT_NE(message.find("zeros: cannot be written: No space left on device\n"), std::string::npos)
      << message;
  EXPECT_EQ(ReadBytes(Native("small/zeros")), "the old one");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Native("small")), {}), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FullDiskToolTest,
    ::testing::Values(FullDiskRow{"compress", "compress SMALL/noise", "noise.bz2"},
                      FullDiskRow{"uncompress", "uncompress SMALL/zeros.bz2", "zeros"},
                      FullDiskRow{"backup", "backup tree SMALL/day", "day.pak.bz2"}),
    [](const auto& param_info) { return std::string(param_info.param.label); });

}  // namespace
}  // namespace vorpa::test
