// The text that keeps what the package cannot: written, read back, and every
// malformed shape refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tool/tree_supplement.h"

namespace vorpa::tool {
namespace {

// Fills path, mode, owners and both times but leaves type and link at the defaults of NodeRecord.
// The two times test different things: 123'456'789 uses all nine digits of the fraction, while the
// 0 must come out padded as 000000000.
NodeRecord File(std::string path) {
  NodeRecord record;
  record.strPath = std::move(path);
  record.nMode = 0640;
  record.nOwner = 0;
  record.nGroup = 42;
  record.strOwnerName = "root";
  record.strGroupName = "shadow";
  record.modified = {1'700'000'000, 123'456'789};
  record.accessed = {1'700'000'001, 0};
  return record;
}

// Builds on File() and changes only type and link, except for a hard link. A hard link's line
// holds nothing but type and link, so the reader can only give back defaults for the rest; the
// expected record must be just as bare or the comparison after a round trip would fail.
NodeRecord Of(NodeType type, std::string path, std::string link = {}) {
  NodeRecord record = File(std::move(path));
  record.type = type;
  record.strLink = std::move(link);
  if (type == NodeType::kHardLink) {
    NodeRecord bare;
    bare.strPath = record.strPath;
    bare.type = type;
    bare.strLink = record.strLink;
    return bare;
  }
  return record;
}

// An empty list gives the header directly followed by the trailer, which is still a complete text.
std::string Text(const std::vector<NodeRecord>& records) {
  std::string text(kSupplementHeader);
  for (const NodeRecord& record : records) text += FormatNodeRecord(record);
  text += kSupplementTrailer;
  return text;
}

// The records are those handed on before reading ended, so they can be present although bRead is
// false.
struct Reading {
  bool bRead = false;
  std::vector<NodeRecord> records;
  std::string error;
};

// Feeds `text` in pieces of `chunk` bytes.
Reading Read(const std::string& text, std::size_t chunk = 4096) {
  // Feeding stops at the first piece refused, and Finish() is then not called, so the error is the
  // one Feed() left. An empty text never enters the loop and is judged by Finish() alone. A chunk
  // of 0 would never advance `at`.
  Reading reading;
  CSupplementReader reader([&](NodeRecord&& record) { reading.records.push_back(record); });
  bool bFed = true;
  for (std::size_t at = 0; at < text.size() && bFed; at += chunk) {
    bFed = reader.Feed(std::string_view(text).substr(at, chunk));
  }
  reading.bRead = bFed && reader.Finish();
  reading.error = reader.Error();
  return reading;
}

TEST(TreeSupplementTest, ALineReadsAsItsDocumentedForm) {
  NodeRecord link = Of(NodeType::kSymbolicLink, "etc/my file", "../usr/share/x");
  link.nMode = 0777;
  // Seconds and nanoseconds are printed side by side, without arithmetic between them: {-1,
  // 750'000'000} becomes -1.750000000. The space in the path becomes \040, its byte value in three
  // octal digits.
  link.modified = {-1, 750'000'000};
  EXPECT_EQ(FormatNodeRecord(link),
            "etc/my\\040file type=symlink link=../usr/share/x mode=0777 uid=0 gid=42 "
            "uname=root gname=shadow mtime=-1.750000000 atime=1700000001.000000000\n");
  EXPECT_EQ(FormatNodeRecord(Of(NodeType::kHardLink, "b", "a")), "b type=hardlink link=a\n");
}

TEST(TreeSupplementTest, EveryKindOfNodeAndNameComesBackAsWritten) {
  NodeRecord setuid = File("bin/su");
  // A bit above the nine permission bits, so the mode needs its fourth octal digit.
  setuid.nMode = 04755;
  NodeRecord nameless = Of(NodeType::kFolder, "Unterordner ä/Grüße");
  // An empty owner name must come back empty and not as a missing key, next to the largest owner
  // number that 32 bits hold.
  nameless.strOwnerName.clear();
  nameless.strGroupName = "group with space";
  nameless.nOwner = UINT32_MAX;
  NodeRecord ancient = File("old");
  // The ends of the range for seconds, once with the largest fraction. INT64_MIN has no positive
  // counterpart, so parsing the digits first and negating afterwards would overflow.
  ancient.modified = {INT64_MIN, 999'999'999};
  ancient.accessed = {INT64_MAX, 0};
  const std::vector<NodeRecord> records = {
      File("a"),
      Of(NodeType::kHardLink, "sub/b", "a"),
      Of(NodeType::kSymbolicLink, "abs", "/etc/shadow"),
      Of(NodeType::kSymbolicLink, "dangling", "no such\nfile"),
      Of(NodeType::kFolder, "empty"),
      setuid,
      nameless,
      ancient,
      File(std::string("odd \\ # = \t\x7f\xff\x01 end", 17)),
  };
  const std::string text = Text(records);
  // One byte at a time cuts inside each escape, key and number; seven puts the cuts at shifting
  // places; the full size brings all lines in one call. The result must not depend on where the
  // cuts fall.
  for (std::size_t chunk : {std::size_t{1}, std::size_t{7}, text.size()}) {
    SCOPED_TRACE(chunk);
    const Reading reading = Read(text, chunk);
    EXPECT_TRUE(reading.bRead) << reading.error;
    EXPECT_EQ(reading.records, records);
  }
  EXPECT_TRUE(Read(Text({})).bRead) << "a tree of nothing";
}

TEST(TreeSupplementTest, AnythingNotWrittenAsDocumentedIsRefused) {
  const std::string header(kSupplementHeader);
  const std::string trailer(kSupplementTrailer);
  const std::string good = FormatNodeRecord(File("a"));
  const std::string attributes =
      "mode=0640 uid=0 gid=42 uname=root gname=shadow mtime=1.000000000 atime=1.000000000";
  // Adds the full set of attributes and the newline to a head of path and type, so a case can
  // spoil the head and leave the rest valid.
  const auto Line = [&](const std::string& head) { return head + " " + attributes + "\n"; };
  // Each case below spoils one thing of these.
  ASSERT_TRUE(Read(header + Line("a type=file") + Line("b type=dir") + trailer).bRead);
  // These controls show that the unspoiled lines are accepted, so a refusal below comes from the
  // spoiled part. They also show what the reader lets pass: the link target "a" has no line of its
  // own here, and "b" occurs twice. Lines are judged singly, not against each other.
  ASSERT_TRUE(
      Read(header + "b type=hardlink link=a\n" + Line("b type=symlink link=x") + trailer).bRead);
  // The escape cases follow from three octal digits per byte. \141 is 1*64 + 4*8 + 1 = 97, the
  // letter 'a', which has to be written raw; \400 would be 256, one more than a byte holds; \04
  // ends after two digits.
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"nothing", ""},
      {"another version", "#vorpa-supplement 2\n" + trailer},
      {"no trailer", header + good},
      {"no last newline", header + good + "#end"},
      {"text after the trailer", header + trailer + good},
      {"a line ending in CR LF", header + good.substr(0, good.size() - 1) + "\r\n" + trailer},
      {"an unknown type", header + Line("a type=fifo") + trailer},
      {"keys out of order", header +
                                "a type=file uid=0 mode=0640 gid=42 uname=root gname=shadow "
                                "mtime=1.000000000 atime=1.000000000\n" +
                                trailer},
      {"a key missing", header + "a type=file mode=0640\n" + trailer},
      {"a key more", header + Line("a type=file").substr(0, Line("a type=file").size() - 1) +
                         " size=3\n" + trailer},
      {"two spaces", header + "a  type=dir " + attributes + "\n" + trailer},
      {"a file with a link", header + Line("a type=file link=b") + trailer},
      {"a hard link with attributes", header + Line("b type=hardlink link=a") + trailer},
      {"a hard link out of the tree", header + "b type=hardlink link=../a\n" + trailer},
      {"an empty link", header + Line("b type=symlink link=") + trailer},
      {"a path leaving the tree", header + Line("../a type=file") + trailer},
      {"an absolute path", header + Line("/a type=file") + trailer},
      {"an empty part", header + Line("a//b type=file") + trailer},
      {"a dot part", header + Line("a/./b type=file") + trailer},
      {"a NUL in the path", header + Line("a\\000b type=file") + trailer},
      {"a raw '=' in the path", header + Line("a=b type=file") + trailer},
      {"a second spelling of a byte", header + Line("\\141 type=file") + trailer},
      {"a cut escape", header + Line("a\\04 type=file") + trailer},
      {"an escape past a byte", header + Line("a\\400 type=file") + trailer},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    const Reading reading = Read(each.text);
    EXPECT_FALSE(reading.bRead);
    // A refusal has to give its reason even when only Finish() can notice it, as with a missing
    // trailer.
    EXPECT_FALSE(reading.error.empty());
  }
}

TEST(TreeSupplementTest, NumbersAndTimesHaveOneSpellingEach) {
  const std::string head = "a type=dir mode=";
  // Puts three values into an otherwise valid folder line, so the answer depends on them alone.
  const auto Reads = [&](const std::string& mode, const std::string& uid, const std::string& time) {
    return Read(std::string(kSupplementHeader) + head + mode + " uid=" + uid +
                " gid=0 uname= gname= mtime=" + time + " atime=0.000000000\n" +
                std::string(kSupplementTrailer))
        .bRead;
  };
  // The upper limits of mode and owner and the lowest second; the next line has the small values.
  // A mode is always four octal digits, a fraction always nine.
  EXPECT_TRUE(Reads("7777", "4294967295", "-9223372036854775808.000000000"));
  EXPECT_TRUE(Reads("0000", "0", "0.000000001"));
  // Each row spoils one value. 4294967296 is 2^32 and 9223372036854775808 is 2^63, both one past
  // the limit. In 1.-00000001 the fraction has the right nine characters, but one is a sign.
  // -0.500000000 is refused because minus zero would be a second spelling of zero seconds.
  const struct {
    const char* mode;
    const char* uid;
    const char* time;
  } refused[] = {
      {"644", "0", "0.000000000"},
      {"10000", "0", "0.000000000"},
      {"0648", "0", "0.000000000"},
      {"0644", "4294967296", "0.000000000"},
      {"0644", "01", "0.000000000"},
      {"0644", "-1", "0.000000000"},
      {"0644", "+1", "0.000000000"},
      {"0644", "0", "0.5"},
      {"0644", "0", "-0.500000000"},
      {"0644", "0", "01.000000000"},
      {"0644", "0", "9223372036854775808.000000000"},
      {"0644", "0", "1.-00000001"},
      {"0644", "0", ".000000000"},
  };
  for (const auto& each : refused) {
    SCOPED_TRACE(std::string(each.mode) + " " + each.uid + " " + each.time);
    EXPECT_FALSE(Reads(each.mode, each.uid, each.time));
  }
}

TEST(TreeSupplementTest, ALineLongerThanAnyNodesIsRefusedWithoutHoldingIt) {
  std::string text(kSupplementHeader);
  text += std::string(100'000, 'x');
  const Reading reading = Read(text, 1000);
  EXPECT_FALSE(reading.bRead);
  EXPECT_NE(reading.error.find("line 2"), std::string::npos) << reading.error;
}

TEST(TreeSupplementTest, NoRecordIsHandedOnFromTheBadLineOn) {
  const std::string text = std::string(kSupplementHeader) + FormatNodeRecord(File("a")) +
                           "b type=bad\n" + FormatNodeRecord(File("c")) +
                           std::string(kSupplementTrailer);
  // The text is shorter than the default chunk, so the good, the bad and the later line all arrive
  // in one Feed() call; the reader has to stop in the middle of a piece. The record of "a" was
  // already handed on by then, so whoever receives records must not take them as final before
  // Finish() succeeds.
  const Reading reading = Read(text);
  EXPECT_FALSE(reading.bRead);
  ASSERT_EQ(reading.records.size(), 1U);
  EXPECT_EQ(reading.records[0].strPath, "a");
  EXPECT_NE(reading.error.find("line 3"), std::string::npos) << reading.error;
}

}  // namespace
}  // namespace vorpa::tool
