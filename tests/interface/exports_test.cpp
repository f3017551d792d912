// The four exports as a caller sees them: argument checks, result codes, the
// untrimmed string handed to the codec, and no failure crossing the boundary.
#include <gtest/gtest.h>

#include "notify/notifications.h"
#include "platform/file_faults.h"
#include "support/recording_window.h"
#include "support/scratch_folder.h"
#include "vorpa.h"

namespace vorpa::test {
namespace {

// The same UTF-16 units; on Windows the header spells them wchar_t.
const VORPA_WCHAR* W(const char16_t* text) { return reinterpret_cast<const VORPA_WCHAR*>(text); }
// The pointer is good only as long as the string: W(Path("a")) works as a call's argument because
// the temporary lives to the end of the full expression.
const VORPA_WCHAR* W(const std::u16string& text) { return W(text.c_str()); }

// Gives each test a scratch folder and a listener that is subscribed before the test body runs, so
// both files and notifications can be checked after a call.
class ExportsTest : public ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    listener.ListenToAll();
  }
  CRecordingWindow listener;
};

struct EmptinessCase {
  const char* label;
  const char16_t* argument;  // null: a null pointer
  // Not every blank-looking character counts: the ideographic space U+3000 is white space here,
  // while the no-break space U+00A0 and the next-line character U+0085 are not and are taken as
  // file names.
  bool bEmpty;
};

class EmptinessTest : public ExportsTest, public ::testing::WithParamInterface<EmptinessCase> {};

TEST_P(EmptinessTest, EveryExportReturnsOneForAnEmptyFirstArgumentAndDoesNothing) {
  const auto* argument = W(GetParam().argument);
  // Path only builds the names. Neither is created, which the check for an empty scratch folder
  // below relies on.
  const std::u16string target = Path("target");
  const std::u16string folder = Path("folder");
  if (GetParam().bEmpty) {
    EXPECT_EQ(CompressFile(argument), VORPA_EMPTY_PATH);
    EXPECT_EQ(UncompressFile(argument), VORPA_EMPTY_PATH);
    // The second argument is a usable path in these calls, so the result can only come from the
    // first.
    EXPECT_EQ(CompressTarBZip(argument, W(target), 1), VORPA_EMPTY_PATH);
    EXPECT_EQ(UncompressTarBZip(argument, W(folder)), VORPA_EMPTY_PATH);
    EXPECT_TRUE(listener.received.empty()) << "no notification";
    EXPECT_TRUE(std::filesystem::is_empty(m_folder)) << "nothing written";
    return;
  }
  // Not white space: a name of a file that does not exist.
  EXPECT_EQ(CompressFile(argument), VORPA_STEP_2);
  EXPECT_EQ(UncompressFile(argument), VORPA_STEP_2);
  EXPECT_EQ(UncompressTarBZip(argument, W(folder)), VORPA_STEP_2);
  EXPECT_EQ(CompressTarBZip(argument, W(target), 1), VORPA_OK) << "a missing folder packs empty";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, EmptinessTest,
    ::testing::Values(EmptinessCase{"null", nullptr, true}, EmptinessCase{"empty", u"", true},
                      EmptinessCase{"blanks", u"   ", true},
                      EmptinessCase{"tabs_and_newlines", u"\t\r\n\v\f", true},
                      EmptinessCase{"ideographic_space", u"\u3000", true},
                      EmptinessCase{"no_break_space", u"\u00A0", false},
                      EmptinessCase{"next_line", u"\u0085", false}),
    [](const auto& param_info) { return std::string(param_info.param.label); });
// clang-format on

TEST_F(ExportsTest, CompressAndUncompressRoundTrip) {
  const std::string text = SampleText(200'000);
  WriteBytes(Native("doc.txt"), text);
  ASSERT_EQ(CompressFile(W(Path("doc.txt"))), VORPA_OK);
  // Moves the source away, so that the doc.txt read below can only come from the decompression.
  std::filesystem::rename(Native("doc.txt"), Native("original.txt"));
  ASSERT_EQ(UncompressFile(W(Path("doc.txt.bz2"))), VORPA_OK);
  EXPECT_TRUE(ReadBytes(Native("doc.txt")) == text);
  EXPECT_TRUE(std::filesystem::exists(Native("doc.txt.bz2"))) << "the source remains";
}

TEST_F(ExportsTest, TheCodecGetsTheUntrimmedString) {
  WriteBytes(Native("a.txt"), "x");
  // The blanks are part of the name, so no such file is found; a trimming export would have
  // compressed a.txt.
  EXPECT_EQ(CompressFile(W(u"  " + Path("a.txt"))), VORPA_STEP_2);
  EXPECT_FALSE(std::filesystem::exists(Native("a.txt.bz2")));
  ASSERT_EQ(listener.OfKind(WM_BZ_ERROR).size(), 1u);
}

// A full disk at the first write of the target.
TEST_F(ExportsTest, FailuresBeneathTheCodecBecomeResultTwo) {
  WriteBytes(Native("a"), SampleText(5000));
  {
    // Limited to this block, since the successful compression further down needs its writes.
    const platform::CScopedFileFault full(platform::FileOperation::kWrite, 1);
    EXPECT_EQ(CompressFile(W(Path("a"))), VORPA_STEP_2);
  }

  WriteBytes(Native("b.bz2"), ReadBytes(Native("a")));  // not bzip2 data
  EXPECT_EQ(UncompressFile(W(Path("b.bz2"))), VORPA_STEP_2);

  ASSERT_EQ(CompressFile(W(Path("a"))), VORPA_OK);
  // Under the new name the target is c, which does not exist yet, rather than the source a still
  // lying there.
  std::filesystem::rename(Native("a.bz2"), Native("c.bz2"));
  // Armed only now: the compression above would have met it at its own first write.
  const platform::CScopedFileFault full(platform::FileOperation::kWrite, 1);
  EXPECT_EQ(UncompressFile(W(Path("c.bz2"))), VORPA_STEP_2);
}

}  // namespace
}  // namespace vorpa::test
