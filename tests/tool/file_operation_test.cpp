// One file operation of the tool as the command line asks for it: levels
// other than 9 at one thread and more (the parallel engine, never the
// exports), written as the bzip2 tool writes them; what a decompression
// notes besides its result.
#include <gtest/gtest.h>

#include <string>

#include "support/scratch_folder.h"
#include "tool/file_operation.h"
#include "vorpa.h"

namespace vorpa::test {
namespace {

class FileOperationTest : public ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    m_strInput = SampleText(1'300'000);  // more than one block of every level below 9
    WriteBytes(Native("in"), m_strInput);
  }

  std::string BzipOf(const std::string& options, const std::string& name) {
    const std::string out = Native(name + ".ref").string();
    EXPECT_EQ(Shell("bzip2 " + options + " -c '" + Native(name).string() + "' > '" + out + "'"), 0);
    return ReadBytes(out);
  }

  std::int32_t Run(const std::string& source, tool::FileOperation operation,
                   tool::FileOperationNotes* notes = nullptr) {
    tool::EngineFailure failure;
    return tool::RunFileOperation(Path(source), operation, {}, failure, notes);
  }

  std::string m_strInput;
};

TEST_F(FileOperationTest, EveryLevelWritesTheBzip2ToolsBytesAtEveryThreadCount) {
  for (int level : {1, 5, 9}) {
    const std::string reference = BzipOf(std::string("-").append(std::to_string(level)), "in");
    for (unsigned threads : {1u, 4u}) {
      tool::FileOperation operation;
      operation.nLevel = level;
      operation.nThreads = threads;
      operation.strTarget = Path("in.bz2");
      ASSERT_EQ(Run("in", operation), VORPA_OK) << level << " at " << threads;
      EXPECT_TRUE(ReadBytes(Native("in.bz2")) == reference) << level << " at " << threads;
      std::filesystem::remove(Native("in.bz2"));
    }
  }
}

// Decompressing (not testing) keeps failing on bytes after the last stream,
// and notes whether they begin no stream, so the failure can say so.
TEST_F(FileOperationTest, TrailingGarbageFailsADecompressionAndIsNoted) {
  const std::string stream = BzipOf("-9", "in");
  struct Row {
    const char* trailer;
    bool bGarbage;
  };
  for (const Row row : {Row{"junk", true}, Row{"BZh9", false}}) {
    WriteBytes(Native("x.bz2"), stream + row.trailer);
    for (unsigned threads : {1u, 4u}) {
      tool::FileOperation operation;
      operation.bCompress = false;
      operation.strTarget = Path("x");
      operation.nThreads = threads;
      operation.bKeepPartial = false;
      tool::FileOperationNotes notes;
      EXPECT_EQ(Run("x.bz2", operation, &notes), VORPA_STEP_2) << row.trailer;
      EXPECT_EQ(notes.bTrailingGarbage, row.bGarbage) << row.trailer;
      EXPECT_FALSE(std::filesystem::exists(Native("x"))) << row.trailer;
    }
  }
}

}  // namespace
}  // namespace vorpa::test
