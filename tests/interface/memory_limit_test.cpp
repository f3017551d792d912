// A folder too large for the memory the process may have: the backup ends
// with the walk's code, and the process lives on.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>

#include "pipeline_fixture.h"
#include "support/sanitizer.h"

namespace vorpa::test {
namespace {

class MemoryLimitTest : public PipelineTest {};

TEST_F(MemoryLimitTest, BackupOfAFolderLargerThanTheMemoryGivesTwo) {
  if (kAddressSanitizer) GTEST_SKIP() << "the sanitizer's shadow memory needs the address space";
  std::filesystem::create_directory(Native("huge"));
  WriteBytes(Native("huge/small.txt"), "small");
  { std::ofstream sparse(Native("huge/big.bin"), std::ios::binary); }
  std::filesystem::resize_file(Native("huge/big.bin"), 1'500'000'000);  // sparse: no disk used

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    rlimit limit{512ull << 20, 512ull << 20};
    ::setrlimit(RLIMIT_AS, &limit);
    ::_exit(Backup(Path("huge"), Path("day")));
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the process must not die";
  EXPECT_EQ(WEXITSTATUS(status), VORPA_STEP_2);
  EXPECT_FALSE(std::filesystem::exists(Native("day.pak")));
}

}  // namespace
}  // namespace vorpa::test
