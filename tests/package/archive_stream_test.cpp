// The archive stream's encodings: values, string lengths, both string forms,
// end of data, and blocks larger than the buffer.
#include "package/archive_stream.h"

#include <gtest/gtest.h>

#include "package_bytes.h"
#include "platform/text.h"
#include "support/scratch_folder.h"

namespace vorpa::test {
namespace {

using Direction = CArchiveStream::Direction;

class ArchiveStreamTest : public ScratchTest {
 protected:
  // Runs the body on a storing stream over a real file and returns the raw bytes of that file, so
  // tests can compare the encoding itself and not just a round trip.
  template <typename Body>
  std::string Store(Body body) {
    platform::CFile file;
    EXPECT_TRUE(file.CreateForWriting(Path("stream"), platform::ShareMode::kNone));
    CArchiveStream ar(file, Direction::kStore);
    body(ar);
    // Bytes still in the stream's buffer would otherwise be missing when the file is read back.
    ar.Flush();
    file.Close();
    return ReadBytes(Native("stream"));
  }

  // Writes the given bytes to a file and runs the body on a loading stream over it. It returns
  // void because ASSERT_TRUE requires that, so bodies pass results out through captures. If the
  // file does not open, the body does not run.
  template <typename Body>
  void Load(const std::string& bytes, Body body) {
    WriteBytes(Native("stream"), bytes);
    platform::CFile file;
    ASSERT_TRUE(file.OpenForReading(Path("stream"), platform::ShareMode::kNone));
    CArchiveStream ar(file, Direction::kLoad);
    body(ar);
  }
};

TEST_F(ArchiveStreamTest, ValuesAreLittleEndianAndReadBack) {
  const std::string bytes = Store([](CArchiveStream& ar) {
    ar.PutByte(0xAB);
    ar.PutWord(0x1234);
    ar.PutDword(0x89ABCDEF);
    ar.PutTime(-1);
  });
  EXPECT_EQ(bytes, Hex("AB 34 12 EF CD AB 89 FF FF FF FF"));
  Load(bytes, [](CArchiveStream& ar) {
    EXPECT_EQ(ar.GetByte(), 0xAB);
    EXPECT_EQ(ar.GetWord(), 0x1234);
    EXPECT_EQ(ar.GetDword(), 0x89ABCDEFu);
    EXPECT_EQ(ar.GetTime(), -1);
    EXPECT_EQ(ar.BytesLeft(), 0u);
  });
}

// A length up to 254 takes one byte. FF announces a 16-bit length, so 300 (0x012C) becomes FF 2C
// 01, and FF FF FF announces a 32-bit one. 65534 is 0xFFFE, the same word as in the marker, so it
// must already take the 32-bit form, while 65533 still fits the 16-bit one.
struct LengthCase {
  std::size_t length;
  std::string prefix;  // after the marker FF FE FF
};

// GoogleTest finds this by its name and uses it to describe the parameter in messages.
void PrintTo(const LengthCase& c, std::ostream* out) { *out << c.length << " units"; }

class StringLengthTest : public ArchiveStreamTest,
                         public ::testing::WithParamInterface<LengthCase> {};

TEST_P(StringLengthTest, EncodesAndReadsBack) {
  const auto& [length, prefix] = GetParam();
  std::u16string text(length, u'x');
  // Cycling through the alphabet makes a lost or shifted unit show, which a run of equal letters
  // would hide.
  for (std::size_t i = 0; i < length; ++i) text[i] = static_cast<char16_t>(u'a' + i % 26);
  if (length > 0) text[0] = u'\u20AC';  // a unit above 0xFF shows the byte order
  const std::string bytes = Store([&](CArchiveStream& ar) { ar.PutString(text); });
  // Three marker bytes, the length field and two bytes per unit: 300 units give 3 + 3 + 600 = 606.
  ASSERT_EQ(bytes.size(), 3 + prefix.size() + 2 * length);
  EXPECT_EQ(bytes.substr(0, 3 + prefix.size()), Hex("FF FE FF") + prefix);
  if (length > 0) {
    EXPECT_EQ(bytes.substr(3 + prefix.size(), 2), Hex("AC 20"));
  }
  Load(bytes, [&](CArchiveStream& ar) { EXPECT_EQ(ar.GetString(), text); });
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Lengths, StringLengthTest,
                         ::testing::Values(LengthCase{0, Hex("00")}, LengthCase{254, Hex("FE")},
                                           LengthCase{255, Hex("FF FF 00")},
                                           LengthCase{300, Hex("FF 2C 01")},
                                           LengthCase{65533, Hex("FF FD FF")},
                                           LengthCase{65534, Hex("FF FF FF FE FF 00 00")}),
                         [](const auto& param_info) { return std::to_string(param_info.param.length); });
// clang-format on

TEST_F(ArchiveStreamTest, EightBitFormStopsAtTheFirstZeroByte) {
  // The explicit length 5 is needed because a string built from the bare literal would end at the
  // embedded zero.
  Load(NarrowString(std::string("ab\0cd", 5)) + "Z", [](CArchiveStream& ar) {
    EXPECT_EQ(ar.GetString(), u"ab");
    EXPECT_EQ(ar.GetByte(), 'Z');  // the bytes after the zero were consumed
  });
}

TEST_F(ArchiveStreamTest, EightBitFormReadsWindows1252) {
  std::string high;
  for (int byte = 0x80; byte <= 0xFF; ++byte) high += static_cast<char>(byte);
  std::u16string text;
  Load(NarrowString(high), [&](CArchiveStream& ar) { text = ar.GetString(); });
  ASSERT_EQ(text.size(), high.size());
  EXPECT_EQ(text[0x80 - 0x80], u'\u20AC');
  EXPECT_EQ(text[0x9F - 0x80], u'\u0178');
  EXPECT_EQ(text[0x81 - 0x80], u'\u0081');  // undefined in 1252: the C1 control
  EXPECT_EQ(text[0xE4 - 0x80], u'\u00E4');

  // iconv knows every byte but the five that Windows-1252 leaves undefined.
  for (const int undefined : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) {
    // Both sides get a space at these places, so the positions still line up and iconv meets no
    // byte it would reject.
    high[static_cast<std::size_t>(undefined - 0x80)] = ' ';
    text[static_cast<std::size_t>(undefined - 0x80)] = u' ';
  }
  WriteBytes(Native("cp1252"), high);
  ASSERT_EQ(Shell("iconv -f WINDOWS-1252 -t UTF-8 '" + Native("cp1252").string() + "' > '" +
                  Native("utf8").string() + "'"),
            0);
  EXPECT_EQ(text, platform::Utf8ToUtf16Lossy(ReadBytes(Native("utf8"))));
}

TEST_F(ArchiveStreamTest, AMarkerInTheSecondLengthFieldIsInvalid) {
  // After the marker, the length field again reads FF and the word 0xFFFE. That must be refused as
  // bad format, not taken as a length of 65534.
  Load(Hex("FF FE FF FF FE FF 00"), [](CArchiveStream& ar) {
    try {
      ar.GetString();
      FAIL() << "a doubled marker was accepted";
    } catch (const CArchiveException& e) {
      EXPECT_EQ(e.GetCause(), CArchiveException::Cause::kBadFormat);
    }
  });
}

TEST_F(ArchiveStreamTest, GetsPastTheEndSignalEndOfData) {
  // True only if the call throws an archive exception with the end-of-data cause. Another cause,
  // or no exception, gives false.
  const auto endOfData = [](auto get) {
    try {
      get();
    } catch (const CArchiveException& e) {
      return e.GetCause() == CArchiveException::Cause::kEndOfData;
    }
    return false;
  };
  // Three of the four bytes are there: a value cut in the middle counts as end of data too.
  Load(Hex("01 02 03"),
       [&](CArchiveStream& ar) { EXPECT_TRUE(endOfData([&] { ar.GetDword(); })); });
  Load(Hex("01"), [&](CArchiveStream& ar) { EXPECT_TRUE(endOfData([&] { ar.GetWord(); })); });
  Load("", [&](CArchiveStream& ar) { EXPECT_TRUE(endOfData([&] { ar.GetByte(); })); });
  // Claims three units, which is six bytes, but only four follow.
  Load(Hex("FF FE FF 03 61 00 62 00"),
       [&](CArchiveStream& ar) { EXPECT_TRUE(endOfData([&] { ar.GetString(); })); });
  // A length that the rest of the file cannot hold fails before anything is
  // reserved: 4 GiB of characters claimed by a 10-byte file.
  Load(Hex("FF FE FF FF FF FF FF FF FF 7F"),
       [&](CArchiveStream& ar) { EXPECT_TRUE(endOfData([&] { ar.GetString(); })); });
  // The same for the eight-bit form, without a marker: the 32-bit length claims 4294967295
  // characters and nothing follows.
  Load(Hex("FF FF FF FF FF FF FF"),
       [&](CArchiveStream& ar) { EXPECT_TRUE(endOfData([&] { ar.GetString(); })); });
}

TEST_F(ArchiveStreamTest, BlocksOfAnySizeKeepTheirPlaceAmongSmallFields) {
  std::vector<std::string> blocks;
  // The sizes lie just below, at and just above 4096, then well beyond it. The closing 3 checks
  // that a small block still lands correctly after a large one.
  for (const std::size_t size : {1u, 4095u, 4096u, 4097u, 10000u, 70000u, 3u}) {
    blocks.push_back(SampleText(size));
  }
  const std::string bytes = Store([&](CArchiveStream& ar) {
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      // The index byte before each block shows at which block the position first went wrong.
      ar.PutByte(static_cast<std::uint8_t>(i));
      ar.PutBlock(blocks[i].data(), blocks[i].size());
    }
  });
  // Built without the stream, so an error made alike in storing and loading cannot cancel out.
  std::string expected;
  for (std::size_t i = 0; i < blocks.size(); ++i) expected += static_cast<char>(i) + blocks[i];
  ASSERT_EQ(bytes, expected);
  Load(bytes, [&](CArchiveStream& ar) {
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      EXPECT_EQ(ar.GetByte(), i);
      std::string got(blocks[i].size(), '\0');
      EXPECT_EQ(ar.GetBlock(got.data(), got.size()), got.size());
      EXPECT_EQ(got, blocks[i]) << "block " << i;
    }
    std::string tail(10, '\0');
    // At the end GetBlock returns 0, where the Get calls for single values throw.
    EXPECT_EQ(ar.GetBlock(tail.data(), tail.size()), 0u);
  });
}

TEST_F(ArchiveStreamTest, AShortBlockDeliversWhatIsThere) {
  Load(SampleText(5000), [](CArchiveStream& ar) {
    // Taking one byte first starts the block off the beginning of the data: 5000 - 1 leaves 4999
    // of the 8000 asked for.
    ar.GetByte();
    std::string got(8000, '\0');
    EXPECT_EQ(ar.GetBlock(got.data(), got.size()), 4999u);
    EXPECT_EQ(ar.BytesLeft(), 0u);
  });
}

}  // namespace
}  // namespace vorpa::test
