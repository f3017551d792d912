// Compression: notifications, output identical to the bzip2 tool's, the
// empty file, sharing with its own target, and failures beneath the codec.
#include <sys/mount.h>

#include <gtest/gtest.h>

#include "codec/codec_texts.h"
#include "codec_fixture.h"
#include "platform/file.h"
#include "platform/file_faults.h"

namespace vorpa::test {
namespace {

// Runs the codec on files in the scratch folder and checks the target's bytes and the messages the
// fixture's listener collected, in the order they came, with the bzip2 tool as reference for the
// bytes. A failed run either returns false or lets the file layer's CFileException pass through
// without WM_BZ_ERROR. With std::nullopt as target, the output lies beside the source under its
// name plus .bz2.
class CompressTest : public CodecTest {};

TEST_F(CompressTest, FortyThousandBytesGiveFourProgressReportsAndTheToolsOutput) {
  const std::string text = SampleText(40000);
  WriteBytes(Native("a.txt"), text);

  CBZip2Codec codec;
  ASSERT_TRUE(codec.Compress(Path("a.txt"), std::nullopt, 9));

  // wParam is the source size, lParam the position reached. Steps are 16438 bytes: 2 x 16438 =
  // 32876, then the short rest up to 40000, which the closing report repeats. An extra or
  // reordered message fails the comparison too.
  const std::vector<Received> expected = {
      {WM_BZ_PACK_PROGRESS, 40000, 16438, u""},
      {WM_BZ_PACK_PROGRESS, 40000, 32876, u""},
      {WM_BZ_PACK_PROGRESS, 40000, 40000, u""},
      {WM_BZ_PACK_PROGRESS, 40000, 40000, u""},
      {WM_BZ_PACK_DONE, reinterpret_cast<platform::WParam>(codec_texts::kCompressed), 0,
       u"Die Datei wurde erfolgreich komprimiert ..."},
  };
  EXPECT_EQ(listener.received, expected);
  EXPECT_EQ(ReadBytes(Native("a.txt.bz2")), BzipTool(text));
  EXPECT_EQ(Shell("bzip2 -d -c '" + Native("a.txt.bz2").string() + "' | cmp -s - '" +
                  Native("a.txt").string() + "'"),
            0);
}

TEST_F(CompressTest, OutputLargerThanTheBufferIsWrittenWholeAndInOrder) {
  const std::string noise = NoiseBytes(10 * 1024 * 1024);  // more than 8 MiB compressed
  WriteBytes(Native("noise"), noise);

  CBZip2Codec codec;
  ASSERT_TRUE(codec.Compress(Path("noise"), std::nullopt, 9));
  const std::string written = ReadBytes(Native("noise.bz2"));
  // Without this check the test could pass on output that never filled the buffer.
  EXPECT_GT(written.size(), CBZip2Codec::kOutputBuffer);
  EXPECT_TRUE(written == BzipTool(noise)) << "differs from bzip2 -9";
}

TEST_F(CompressTest, EmptyFileGivesTheStandardEmptyStream) {
  WriteBytes(Native("empty"), "");
  CBZip2Codec codec;
  ASSERT_TRUE(codec.Compress(Path("empty"), std::nullopt, 9));

  // The length is given because the literal holds zero bytes; without it the string would end
  // after 10 of the 14.
  const std::string emptyStream("\x42\x5A\x68\x39\x17\x72\x45\x38\x50\x90\x00\x00\x00\x00", 14);
  EXPECT_EQ(ReadBytes(Native("empty.bz2")), emptyStream);
  ASSERT_EQ(listener.received.size(), 2u);
  EXPECT_EQ(listener.received[0], (Received{WM_BZ_PACK_PROGRESS, 0, 0, u""}));
  EXPECT_EQ(listener.received[1].message, WM_BZ_PACK_DONE);
  EXPECT_EQ(Shell("bzip2 -t '" + Native("empty.bz2").string() + "'"), 0);
}

TEST_F(CompressTest, TargetThatIsTheSourceFailsAndLeavesItUnchanged) {
  const std::string original = CompressInMemory("payload");
  WriteBytes(Native("a.bz2"), original);

  CBZip2Codec codec;
  EXPECT_FALSE(codec.Compress(Path("a.bz2"), Path("a.bz2"), 9));
  EXPECT_EQ(ErrorTexts(), std::vector<std::u16string>{codec_texts::kTargetNotOpened});
  EXPECT_EQ(ReadBytes(Native("a.bz2")), original);
}

TEST_F(CompressTest, MissingSourceCreatesNoTarget) {
  CBZip2Codec codec;
  EXPECT_FALSE(codec.Compress(Path("missing"), std::nullopt, 9));
  EXPECT_EQ(ErrorTexts(), std::vector<std::u16string>{codec_texts::kSourceNotOpened});
  EXPECT_FALSE(std::filesystem::exists(Native("missing.bz2")));
}

TEST_F(CompressTest, InvalidBlockSizeFailsSilentlyWithAnEmptyTarget) {
  WriteBytes(Native("a"), "abc");
  CBZip2Codec codec(listener.GetSafeHwnd());
  EXPECT_FALSE(codec.Compress(Path("a"), std::nullopt, 10));
  EXPECT_TRUE(listener.received.empty());
  // bzip2 accepts block sizes 1 to 9. The target is already created when 10 is refused, so an
  // empty file stays behind.
  EXPECT_EQ(ReadBytes(Native("a.bz2")), "");
}

// A disk that is full at the first write (a link to /dev/full at the name
// would be replaced, not written through).
TEST_F(CompressTest, FullDeviceRaisesTheFileLayersFailureWithoutNotification) {
  WriteBytes(Native("a"), SampleText(1000));
  // The source is on disk before the fault is armed, so the first write to meet it is the codec's
  // own.
  const platform::CScopedFileFault full(platform::FileOperation::kWrite, 1);
  CBZip2Codec codec;
  EXPECT_THROW(codec.Compress(Path("a"), std::nullopt, 9), platform::CFileException);
  EXPECT_TRUE(listener.OfKind(WM_BZ_ERROR).empty());
  EXPECT_TRUE(listener.OfKind(WM_BZ_PACK_DONE).empty());
}

// A small real file system that fills up in the middle of the run phase.
TEST_F(CompressTest, NearlyFullFileSystemRaises) {
  const auto mountPoint = Native("small");
  std::filesystem::create_directory(mountPoint);
  if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=4m") != 0) {
    GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
  }
  WriteBytes(Native("noise"), NoiseBytes(12 * 1024 * 1024));
  CBZip2Codec codec;
  // Only the target lies on the small file system; noise does not shrink, so about 12 MiB head for
  // 4 MiB of space. EXPECT lets the test go on to the unmount after a failure, where ASSERT would
  // return early.
  EXPECT_THROW(codec.Compress(Path("noise"), Path("small/noise"), 9), platform::CFileException);
  EXPECT_TRUE(listener.OfKind(WM_BZ_ERROR).empty());
  ::umount2(mountPoint.c_str(), MNT_DETACH);
}

}  // namespace
}  // namespace vorpa::test
