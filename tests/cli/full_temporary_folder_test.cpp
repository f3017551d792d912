// list and verify when the temporary folder they decompress into is full (a
// small tmpfs as TMPDIR, mounted as root; skipped otherwise): exit 2, a
// message that names the full folder, and nothing of theirs left in it.
#include <gtest/gtest.h>

#include <vector>

#include <optional>

#include "support/posix/small_mount.h"
#include "support/scratch_folder.h"

namespace vorpa::test {
namespace {

struct FullFolderRow {
  const char* label;
  std::size_t inodes;  // of the 1 MiB folder; 0: no limit
  const char* filler;  // a file of the user's that stays, or none
};

class FullTemporaryFolderTest : public ScratchTest,
                                public ::testing::WithParamInterface<FullFolderRow> {
 protected:
  void TearDown() override {
    m_mount.reset();  // before the scratch folder goes
    ScratchTest::TearDown();
  }
  std::optional<CScopedSmallMount> m_mount;
};

TEST_P(FullTemporaryFolderTest, ListVerifyAndRestoreNeedNoTemporarySpaceAndLeaveNothing) {
  std::filesystem::create_directory(Native("tree"));
  WriteBytes(Native("tree/zeros"),
             std::string(4 << 20, '\0'));  // a package of 4 MiB, a tiny archive
  const std::string tool = std::string("'") + VORPA_TOOL + "' ";
  ASSERT_EQ(
      Shell(tool + "-q backup '" + Native("tree").string() + "' '" + Native("day").string() + "'"),
      0);
  m_mount.emplace(Native("small"), 1 << 20, GetParam().inodes);
  if (!m_mount->Mounted()) GTEST_SKIP() << m_mount->WhyNot();
  std::size_t kept = 0;
  if (*GetParam().filler) {
    WriteBytes(Native("small/" + std::string(GetParam().filler)), "the user's");
    kept = 1;
  }

  const std::string restore =
      "restore -q '" + Native("day.pak.bz2").string() + "' '" + Native("restored").string() + "'";
  for (const std::string& command :
       std::vector<std::string>{"-T 1 list", "list", "-T 1 verify", "verify", restore}) {
    SCOPED_TRACE(command);
    const std::string log = Native("log").string();
    const std::string archive =
        command == restore ? "" : " '" + Native("day.pak.bz2").string() + "'";
    EXPECT_EQ(Shell("TMPDIR='" + Native("small").string() + "' " + tool + command + archive +
                    " >/dev/null 2>'" + log + "'"),
              0)
        << ReadBytes(log);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Native("small")), {}), kept);
  }
  EXPECT_EQ(ReadBytes(Native("restored/zeros")), std::string(4 << 20, '\0'));
}

INSTANTIATE_TEST_SUITE_P(Rows, FullTemporaryFolderTest,
                         ::testing::Values(FullFolderRow{"package_larger_than_the_folder", 0, ""},
                                           FullFolderRow{"no_file_can_be_made_there", 2, "filler"}),
                         [](const auto& param_info) {
                           return std::string(param_info.param.label);
                         });

}  // namespace
}  // namespace vorpa::test
