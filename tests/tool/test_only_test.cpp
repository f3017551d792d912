// Testing a bzip2 file: the parallel engine decodes it into nothing and
// gives the bzip2 tool's verdict (-t), side by side with the tool itself on
// the same bytes: damage and truncation fail, good streams followed by
// bytes that begin no stream pass with the trailing garbage noted, an empty
// file or one that is no bzip2 file fails. Nothing is written. Decompressing
// with the same verdict (the bzip2 command line's -d) agrees with bzip2 -d.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "support/scratch_folder.h"
#include "tool/file_operation.h"
#include "vorpa.h"

namespace vorpa::test {
namespace {

namespace fs = std::filesystem;

struct TestRow {
  const char* label;
  // The file's bytes from one stream of several blocks (`stream`) and a
  // second, small one (`small`).
  std::string (*make)(const std::string& stream, const std::string& small);
};

void PrintTo(const TestRow& row, std::ostream* out) { *out << row.label; }

std::string Good(const std::string& stream, const std::string&) { return stream; }
std::string TwoStreams(const std::string& stream, const std::string& small) {
  return stream + small;
}
std::string Truncated(const std::string& stream, const std::string&) {
  return stream.substr(0, stream.size() * 2 / 3);
}
std::string EndMissing(const std::string& stream, const std::string&) {
  return stream.substr(0, stream.size() - 3);
}
std::string BitFlip(const std::string& stream, const std::string&) {
  std::string bytes = stream;
  bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x10);
  return bytes;
}
std::string TrailingJunk(const std::string& stream, const std::string& small) {
  return stream + small + "junk after the end\n";
}
std::string TrailingLevelZero(const std::string& stream, const std::string&) {
  return stream + "BZh0";
}
std::string TrailingHalfMagic(const std::string& stream, const std::string&) {
  return stream + "BZ";
}
std::string TrailingHeaderOnly(const std::string& stream, const std::string&) {
  return stream + "BZh9";
}
std::string Empty(const std::string&, const std::string&) { return {}; }
std::string NotBzip2(const std::string&, const std::string&) { return "plain text, no stream\n"; }

class TestOnlyTest : public ScratchTest, public ::testing::WithParamInterface<TestRow> {
 protected:
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(m_folder)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }
};

TEST_P(TestOnlyTest, GivesTheBzip2ToolsVerdict) {
  WriteBytes(Native("plain"), SampleText(700'000));
  ASSERT_EQ(Shell("bzip2 -1 -c '" + Native("plain").string() + "' > '" + Native("stream").string() +
                  "' && printf small | bzip2 > '" + Native("small").string() + "'"),
            0);
  const std::string bytes =
      GetParam().make(ReadBytes(Native("stream")), ReadBytes(Native("small")));
  WriteBytes(Native("x.bz2"), bytes);
  const std::string log = Native("log").string();
  const int expected = Shell("bzip2 -t '" + Native("x.bz2").string() + "' 2>'" + log + "'");
  const bool bWarned = ReadBytes(log).find("trailing garbage") != std::string::npos;
  fs::remove(log);
  const std::set<std::string> before = Names();
  for (unsigned threads : {1u, 4u}) {
    const std::string at = std::to_string(threads) + " threads";
    tool::FileOperation operation;
    operation.bCompress = false;
    operation.bTestOnly = true;
    operation.strTarget = Path("x");
    operation.nThreads = threads;
    tool::EngineFailure failure;
    tool::FileOperationNotes notes;
    const std::int32_t result =
        tool::RunFileOperation(Path("x.bz2"), operation, {}, failure, &notes);
    EXPECT_EQ(result == VORPA_OK, expected == 0) << at << ", bzip2 -t: " << expected;
    EXPECT_EQ(notes.bTrailingGarbage, bWarned) << at;
    EXPECT_EQ(Names(), before) << at;  // nothing written
  }
}

// Decompressing with bzip2's verdict (the bzip2 command line's -d): the
// same status as bzip2 -d on the same bytes, its output where it succeeds,
// and no file where it fails.
TEST_P(TestOnlyTest, DecompressesWithTheBzip2ToolsVerdict) {
  WriteBytes(Native("plain"), SampleText(700'000));
  ASSERT_EQ(Shell("bzip2 -1 -c '" + Native("plain").string() + "' > '" + Native("stream").string() +
                  "' && printf small | bzip2 > '" + Native("small").string() + "'"),
            0);
  WriteBytes(Native("x.bz2"),
             GetParam().make(ReadBytes(Native("stream")), ReadBytes(Native("small"))));
  const int expected = Shell("bzip2 -dc '" + Native("x.bz2").string() + "' >'" +
                             Native("reference").string() + "' 2>/dev/null");
  for (unsigned threads : {1u, 4u}) {
    const std::string at = std::to_string(threads) + " threads";
    fs::remove(Native("x"));
    tool::FileOperation operation;
    operation.bCompress = false;
    operation.bBzip2Verdict = true;
    operation.bKeepPartial = false;
    operation.strTarget = Path("x");
    operation.nThreads = threads;
    tool::EngineFailure failure;
    const std::int32_t result = tool::RunFileOperation(Path("x.bz2"), operation, {}, failure);
    ASSERT_EQ(result == VORPA_OK, expected == 0) << at << ", bzip2 -d: " << expected;
    if (expected == 0) {
      EXPECT_TRUE(ReadBytes(Native("x")) == ReadBytes(Native("reference"))) << at;
    } else {
      EXPECT_FALSE(fs::exists(Native("x"))) << at;
    }
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Rows, TestOnlyTest, ::testing::Values(
    TestRow{"good", Good},
    TestRow{"two_streams", TwoStreams},
    TestRow{"truncated", Truncated},
    TestRow{"end_missing", EndMissing},
    TestRow{"bit_flip", BitFlip},
    TestRow{"trailing_junk", TrailingJunk},
    TestRow{"trailing_level_zero", TrailingLevelZero},
    TestRow{"trailing_half_magic", TrailingHalfMagic},
    TestRow{"trailing_header_only", TrailingHeaderOnly},
    TestRow{"empty_file", Empty},
    TestRow{"not_bzip2", NotBzip2}),
    [](const auto& param_info) { return std::string(param_info.param.label); });
// clang-format on

}  // namespace
}  // namespace vorpa::test
