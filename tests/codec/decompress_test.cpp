// Decompression: the tool's files, large outputs from one chunk, the
// mended endings (truncation, concatenated streams, trailing bytes) and
// data that is no bzip2 at all.
#include <gtest/gtest.h>

#include "codec/codec_texts.h"
#include "codec_fixture.h"
#include "platform/file.h"

namespace vorpa::test {
namespace {

// Puts compressed data into a source file, decompresses it with a fresh codec and checks the
// return value, the target's content and the messages. DecompressBytes has to run first; Output
// and DoneSent then read what it left in the target `in` and in the listener. A failed run keeps
// what was decoded before the failure, so the target is examined after failures as well.
// DataCompressingTo builds inputs that place the end of a first stream at a chosen offset.
class DecompressTest : public CodecTest {
 protected:
  bool DecompressBytes(const std::string& compressed) {
    WriteBytes(Native("in.bz2"), compressed);
    CBZip2Codec codec;
    return codec.Decompress(Path("in.bz2"), std::nullopt);
  }
  std::string Output() { return ReadBytes(Native("in")); }
  bool DoneSent() const { return !listener.OfKind(WM_BZ_UNPACK_DONE).empty(); }
};

TEST_F(DecompressTest, ReadsWhatTheBzip2ToolWrites) {
  const std::string text = SampleText(3'000'000);  // several blocks
  ASSERT_TRUE(DecompressBytes(BzipTool(text)));
  EXPECT_TRUE(Output() == text);
  EXPECT_TRUE(DoneSent());
  EXPECT_TRUE(ErrorTexts().empty());

  const auto progress = listener.OfKind(WM_BZ_UNPACK_PROGRESS);
  ASSERT_GE(progress.size(), 2u);
  // Progress counts bytes of the compressed source, not of the output: wParam is its size, lParam
  // the position, from 0 up to that size.
  const auto size = static_cast<platform::WParam>(ReadBytes(Native("in.bz2")).size());
  EXPECT_EQ(progress.front(), (Received{WM_BZ_UNPACK_PROGRESS, size, 0, u""}));
  EXPECT_EQ(progress.back().lParam, static_cast<platform::LParam>(size));
  EXPECT_EQ(listener.received.back().message, WM_BZ_UNPACK_DONE);
}

TEST_F(DecompressTest, HundredMillionZerosFromOneChunkComeOutWhole) {
  const std::string zeros(100'000'000, '\0');
  const std::string compressed = CompressInMemory(zeros);
  // At 113 bytes the whole source fits into one read, so the codec must go on emptying the decoder
  // long after the input is used up.
  ASSERT_EQ(compressed.size(), 113u);
  ASSERT_TRUE(DecompressBytes(compressed));
  EXPECT_EQ(std::filesystem::file_size(Native("in")), zeros.size());
  EXPECT_TRUE(Output() == zeros);
}

TEST_F(DecompressTest, EmptySourceGivesAnEmptyTarget) {
  ASSERT_TRUE(DecompressBytes(""));
  EXPECT_EQ(Output(), "");
  const std::vector<Received> expected = {{WM_BZ_UNPACK_PROGRESS, 0, 0, u""},
                                          {WM_BZ_UNPACK_DONE, 0, 0, u""}};
  EXPECT_EQ(listener.received, expected);
}

TEST_F(DecompressTest, TruncatedSourceFailsAndKeepsTheWholeBlocks) {
  const std::string text = SampleText(3'000'000);
  const std::string compressed = CompressInMemory(text);
  EXPECT_FALSE(DecompressBytes(compressed.substr(0, compressed.size() * 3 / 4)));
  EXPECT_EQ(ErrorTexts(), std::vector<std::u16string>{codec_texts::kDecompressFailed});
  EXPECT_FALSE(DoneSent());
  const std::string kept = Output();
  EXPECT_GT(kept.size(), 0u);
  // An empty result would pass as a prefix, hence the size check before. Output longer than the
  // text fails here, since compare then sees a shorter left side.
  EXPECT_TRUE(text.compare(0, kept.size(), kept) == 0) << "the kept part is a prefix";
}

// Data whose compressed stream has exactly `target` bytes, found by search:
// noise compresses to about its own size plus a little, not byte by byte.
std::string DataCompressingTo(std::size_t target) {
  const auto sizeOf = [](std::size_t length, unsigned seed) {
    return static_cast<long>(CompressInMemory(NoiseBytes(length, seed)).size());
  };
  for (unsigned seed = 1; seed < 20; ++seed) {
    long length = static_cast<long>(target) - 100;
    for (int step = 0; step < 20; ++step) {
      // Corrects the length by the amount the size is off: if 600 bytes gave 900 for a target of
      // 700, missing is -200 and the next try is 400. The values are signed for this reason.
      const long missing =
          static_cast<long>(target) - sizeOf(static_cast<std::size_t>(length), seed);
      if (missing == 0) return NoiseBytes(static_cast<std::size_t>(length), seed);
      // This close, further corrections may jump back and forth over the target, so the 33 lengths
      // around this one are tried one by one. If none fits, the next seed gives other noise.
      if (missing > -4 && missing < 4) break;
      length += missing;
    }
    for (long probe = length - 16; probe <= length + 16; ++probe) {
      if (sizeOf(static_cast<std::size_t>(probe), seed) == static_cast<long>(target)) {
        return NoiseBytes(static_cast<std::size_t>(probe), seed);
      }
    }
  }
  // Empty means not found. It cannot be mistaken for a hit, because even empty input compresses to
  // 14 bytes.
  return {};
}

class StreamBoundaryTest : public DecompressTest,
                           public ::testing::WithParamInterface<std::size_t> {};

TEST_P(StreamBoundaryTest, ConcatenatedStreamsAreAllDecoded) {
  const std::string first = DataCompressingTo(GetParam());
  ASSERT_FALSE(first.empty()) << "no data compresses to " << GetParam() << " bytes";
  const std::string second = SampleText(50'000);
  const std::string third = "last";
  // Input left over after one stream's end must reach the decoder of the next. When the first
  // stream fills its chunk exactly nothing is left over, and the codec must still read on.
  ASSERT_TRUE(DecompressBytes(CompressInMemory(first) + CompressInMemory(second) +
                              CompressInMemory(third)));
  EXPECT_TRUE(Output() == first + second + third);
  EXPECT_TRUE(DoneSent());
  const auto progress = listener.OfKind(WM_BZ_UNPACK_PROGRESS);
  EXPECT_EQ(progress.back().lParam,
            static_cast<platform::LParam>(ReadBytes(Native("in.bz2")).size()));
}

// The first stream ends in the first chunk, one byte before its end, at its
// end, one byte into the next, and two chunks later.
INSTANTIATE_TEST_SUITE_P(FirstStreamSizes, StreamBoundaryTest,
                         ::testing::Values(700, 16383, 16384, 16385, 40000));

TEST_F(DecompressTest, BytesAfterTheLastStreamThatAreNoStreamFail) {
  const std::string text = SampleText(20'000);
  // The last trailer is a correct but broken-off start of a stream header, so it fails by ending
  // too early and not by a wrong byte.
  for (const std::string& trailer :
       {std::string("garbage"), std::string(3, '\0'), std::string("BZ")}) {
    // The listener collects across rounds; uncleared, the second round would find two error texts.
    listener.received.clear();
    EXPECT_FALSE(DecompressBytes(CompressInMemory(text) + trailer)) << trailer;
    EXPECT_EQ(ErrorTexts(), std::vector<std::u16string>{codec_texts::kDecompressFailed});
    EXPECT_TRUE(Output() == text) << "the whole first stream is kept";
    EXPECT_FALSE(DoneSent());
  }
}

TEST_F(DecompressTest, ZipFileIsRejectedAndLeavesAnEmptyTarget) {
  // An empty ZIP archive: just its end-of-central-directory record.
  const std::string zip = std::string("PK\x05\x06", 4) + std::string(18, '\0');
  WriteBytes(Native("archive.zip"), zip);
  CBZip2Codec codec;
  EXPECT_FALSE(codec.Decompress(Path("archive.zip"), std::nullopt));
  EXPECT_EQ(ErrorTexts(), std::vector<std::u16string>{codec_texts::kDecompressFailed});
  EXPECT_TRUE(std::filesystem::exists(Native("archive")));
  EXPECT_EQ(ReadBytes(Native("archive")), "");
}

// The device itself as the target: a link at the name would be replaced.
TEST_F(DecompressTest, FullDeviceRaisesWithoutNotification) {
  WriteBytes(Native("full.bz2"), CompressInMemory("some text"));
  CBZip2Codec codec;
  // The second argument names a folder, and the file name comes from the source without .bz2:
  // full.bz2 is written to /dev/full, where every write fails for lack of space.
  EXPECT_THROW(codec.Decompress(Path("full.bz2"), std::u16string_view(u"/dev")),
               platform::CFileException);
  EXPECT_TRUE(listener.OfKind(WM_BZ_ERROR).empty());
  EXPECT_FALSE(DoneSent());
}

}  // namespace
}  // namespace vorpa::test
