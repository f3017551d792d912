// A small file read whole through the file layer: every byte or false, never
// a part; a fault of the file layer is a failure here too, and nothing stays
// open.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/file_faults.h"
#include "platform/whole_file.h"
#include "support/scratch_folder.h"

#if !defined(_WIN32)
#include <sys/stat.h>

#include <thread>
#endif

namespace vorpa::test {
namespace {

using platform::FileOperation;
using platform::ReadWholeFile;

constexpr std::size_t kLimit = 1 << 20;

class WholeFileTest : public ScratchTest {
 protected:
  void TearDown() override {
    EXPECT_EQ(platform::OpenFileCount(), 0);
    ScratchTest::TearDown();
  }
};

TEST_F(WholeFileTest, ReadsEveryByteUpToTheLimitAndNoneBeyond) {
  // More than one read's worth, with bytes that text streams would change.
  const std::string bytes = SampleText(200000) + std::string("\0\r\n\x1a", 4);
  WriteBytes(Native("f"), bytes);
  WriteBytes(Native("empty"), "");
  std::string read = "left over";
  ASSERT_TRUE(ReadWholeFile(Path("f"), bytes.size(), read));
  EXPECT_TRUE(read == bytes) << "read " << read.size() << " of " << bytes.size() << " bytes";
  ASSERT_TRUE(ReadWholeFile(Path("empty"), 0, read));
  EXPECT_EQ(read, "");

  std::string kept = "kept";
  EXPECT_FALSE(ReadWholeFile(Path("f"), bytes.size() - 1, kept));
  EXPECT_EQ(kept, "kept");
}

TEST_F(WholeFileTest, WhatCannotBeOpenedOrReadIsFalse) {
  WriteBytes(Native("f"), "tief*\n");
  std::filesystem::create_directory(Native("folder"));
  std::string kept = "kept";
  EXPECT_FALSE(ReadWholeFile(Path("missing"), kLimit, kept));
  EXPECT_FALSE(ReadWholeFile(Path("folder"), kLimit, kept));
  for (const FileOperation kind :
       {FileOperation::kOpen, FileOperation::kRead, FileOperation::kClose}) {
    platform::CScopedFileFault fault(kind, 1);
    EXPECT_FALSE(ReadWholeFile(Path("f"), kLimit, kept)) << static_cast<int>(kind);
    EXPECT_TRUE(fault.HasFired()) << static_cast<int>(kind);
  }
  EXPECT_EQ(kept, "kept");
}

#if !defined(_WIN32)  // a pipe by name, as a shell's <(...) hands one over
TEST_F(WholeFileTest, APipeIsReadToItsEnd) {
  ASSERT_EQ(::mkfifo(Native("pipe").c_str(), 0600), 0);
  std::thread writer([this] { WriteBytes(Native("pipe"), "a\nb\n"); });
  std::string read;
  EXPECT_TRUE(ReadWholeFile(Path("pipe"), kLimit, read));
  writer.join();
  EXPECT_EQ(read, "a\nb\n");
}
#endif

}  // namespace
}  // namespace vorpa::test
