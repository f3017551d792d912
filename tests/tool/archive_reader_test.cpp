// Reading an archive for list and verify: the kind comes from the first
// bytes, the archive is read once as it decodes, and nothing is made in the
// temporary folder on any path.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "package/package_bytes.h"
#include "support/os_helpers.h"
#include "support/scratch_folder.h"
#include "tool/archive_check.h"

namespace vorpa::cli {
namespace {

// Gives each test a package of two records and an empty "tmp" inside the scratch folder, with the
// temporary folder variable pointing there, so that a stray temporary file shows up as an entry in
// it.
class ArchiveReaderTest : public test::ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    std::filesystem::create_directory(Native("tmp"));
    m_temporary.emplace(Native("tmp"));
    test::RecordBytes record;
    record.contents = test::SampleText(100'000);
    m_package = test::Package({record, record});
  }
  void TearDown() override {
    // The old variable has to be back before the base class removes the folder that it names.
    m_temporary.reset();
    ScratchTest::TearDown();
  }
  // bzip2 itself makes the compressed form.
  void WriteCompressed(const std::string& name, const std::string& package) {
    // Every call overwrites "plain", which stays in the scratch folder beside "tmp" and so never
    // counts as a leftover. A failed assertion here ends this helper only, not the test that
    // called it.
    test::WriteBytes(Native("plain"), package);
    ASSERT_EQ(test::Shell("bzip2 -c '" + Native("plain").string() + "' > '" +
                          Native(name).string() + "'"),
              0);
  }
  bool TempFolderIsEmpty() const { return std::filesystem::is_empty(m_folder / "tmp"); }

  std::string m_package;
  std::optional<test::CScopedTempFolder> m_temporary;
};

struct ReadCase {
  const char* label;
  const char* name;
  tool::ArchiveRead expected;
  // Compared only when the archive was read; in the other rows the 0 is not checked.
  int count;
};

TEST_F(ArchiveReaderTest, ReadsEitherKindAndLeavesNothingBehind) {
  WriteCompressed("good.pak.bz2", m_package);
  WriteCompressed("named-plain.pak", m_package);  // the name says .pak, the bytes bzip2
  test::WriteBytes(Native("good.pak"), m_package);
  test::WriteBytes(Native("looks-compressed.bz2"), m_package);
  const std::string compressed = test::ReadBytes(Native("good.pak.bz2"));
  // Half of the stream has no end, so the decoder must report the damage, whatever it has decoded
  // by then.
  test::WriteBytes(Native("cut.pak.bz2"), compressed.substr(0, compressed.size() / 2));
  test::WriteBytes(Native("cut.pak"), m_package.substr(0, m_package.size() - 1));
  // Same missing last byte as in cut.pak, but compressed afterwards: bzip2 finds nothing wrong, so
  // the fault has to be found in the package, giving kNoPackage and not kStreamDamaged.
  WriteCompressed("cut-inside.pak.bz2", m_package.substr(0, m_package.size() - 1));
  WriteCompressed("other-version.pak.bz2", "QUARNTAR 1.1" + test::Le32(0));
  // Three bytes are enough to choose the compressed kind, and the stream then ends at once, hence
  // kStreamDamaged rather than kNoPackage.
  test::WriteBytes(Native("BZh"), "BZh");
  std::filesystem::create_directory(Native("a-folder.pak.bz2"));

  const ReadCase cases[] = {
      {"compressed", "good.pak.bz2", tool::ArchiveRead::kRead, 2},
      {"compressed_whatever_its_name", "named-plain.pak", tool::ArchiveRead::kRead, 2},
      {"package", "good.pak", tool::ArchiveRead::kRead, 2},
      {"package_named_bz2", "looks-compressed.bz2", tool::ArchiveRead::kRead, 2},
      {"stream_cut", "cut.pak.bz2", tool::ArchiveRead::kStreamDamaged, 0},
      {"package_cut", "cut.pak", tool::ArchiveRead::kNoPackage, 0},
      {"package_cut_inside_a_sound_stream", "cut-inside.pak.bz2", tool::ArchiveRead::kNoPackage, 0},
      {"other_version", "other-version.pak.bz2", tool::ArchiveRead::kNoPackage, 0},
      {"missing", "missing.pak.bz2", tool::ArchiveRead::kNotOpened, 0},
      {"folder", "a-folder.pak.bz2", tool::ArchiveRead::kNotOpened, 0},
      {"no_more_than_the_magic", "BZh", tool::ArchiveRead::kStreamDamaged, 0},
  };
  for (const auto& c : cases) {
    // The outcome and the count must not depend on the number of threads.
    for (const unsigned threads : {1U, 4U}) {
      int count = 0;
      const auto counted = [&count](const EntryRecord&) { ++count; };
      const tool::WalkOutcome outcome = tool::ListArchive(Path(c.name), threads, counted);
      EXPECT_EQ(outcome.read, c.expected) << c.label << " -T " << threads;
      if (outcome.read == tool::ArchiveRead::kRead) {
        EXPECT_EQ(count, c.count) << c.label;
      }
      // Checked after each run, failed ones included, so a leftover is reported at the first row
      // that makes it.
      EXPECT_TRUE(TempFolderIsEmpty()) << c.label;
    }
  }
}

}  // namespace
}  // namespace vorpa::cli
