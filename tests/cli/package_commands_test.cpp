// backup, restore, list and verify as a person runs them: real folders with
// nested levels and umlauts, damaged archives, exit statuses, nothing left
// in the temporary folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include <sys/stat.h>

#include "package/package_bytes.h"
#include "support/scratch_folder.h"

namespace vorpa::test {
namespace {

namespace fs = std::filesystem;

class PackageCommandsTest : public ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    fs::create_directories(Native("tmp"));
    fs::create_directories(Native("tree/Unterordner ä/tiefer"));
    WriteBytes(Native("tree/notes.txt"), "hallo\n");
    WriteBytes(Native("tree/Unterordner ä/Grüße.txt"), "grüße\n");
    WriteBytes(Native("tree/Unterordner ä/tiefer/data.bin"), SampleText(300'000));
    WriteBytes(Native("tree/Unterordner ä/tiefer/empty"), "");
    Touch("tree/notes.txt", "2026-12-22 18:04:23");
    Touch("tree/Unterordner ä/Grüße.txt", "2009-10-28 09:30:00");
    Touch("tree/Unterordner ä/tiefer/data.bin", "2001-02-03 04:05:06");
    Touch("tree/Unterordner ä/tiefer/empty", "2038-01-19 03:14:07");
  }

  void Touch(const std::string& name, const std::string& utc) {
    ASSERT_EQ(Shell("touch -d '" + utc + " UTC' " + Q(name)), 0);
  }
  std::string Q(const std::string& name) const { return "'" + Native(name).string() + "'"; }

  // Runs the tool without a display, with the scratch folder's tmp as the
  // temporary folder; stdout is kept, stderr goes to "err".
  int Tool(const std::string& arguments) {
    const int status = Shell("cd " + Q("") + " && env -u DISPLAY TMPDIR=" + Q("tmp") + " '" +
                             VORPA_TOOL + "' " + arguments + " >" + Q("out") + " 2>" + Q("err"));
    m_strOut = ReadBytes(Native("out"));
    m_strErr = ReadBytes(Native("err"));
    return status;
  }
  bool NothingLeftInTmp() const { return fs::is_empty(m_folder / "tmp"); }
  // The listing's entry lines in sorted order (a walk lists in the folder's
  // own order), then its last line.
  std::string SortedListing() const {
    std::istringstream in(m_strOut);
    std::vector<std::string> lines;
    for (std::string text; std::getline(in, text);) lines.push_back(text);
    if (lines.empty()) return "";
    const std::string last = lines.back();
    lines.pop_back();
    std::sort(lines.begin(), lines.end());
    std::string joined;
    for (const auto& text : lines) joined += text + "\n";
    return joined + last + "\n";
  }

  std::string m_strOut;
  std::string m_strErr;
};

const char kTreeListing[] =
    "         0  2038-01-19T03:14:07Z  Unterordner ä/tiefer/empty\n"
    "         6  2026-12-22T18:04:23Z  notes.txt\n"
    "         8  2009-10-28T09:30:00Z  Unterordner ä/Grüße.txt\n"
    "    300000  2001-02-03T04:05:06Z  Unterordner ä/tiefer/data.bin\n"
    "4 files, 300014 bytes\n";

TEST_F(PackageCommandsTest, BackupListAndRestoreANestedTree) {
  // The slash a shell's completion adds, and the option after the operands.
  ASSERT_EQ(Tool("backup tree/ backup -r"), 0) << m_strErr;
  EXPECT_TRUE(fs::exists(Native("backup.pak.bz2")));
  EXPECT_FALSE(fs::exists(Native("backup.pak")));
  EXPECT_EQ(Shell("bzip2 -t " + Q("backup.pak.bz2")), 0);

  ASSERT_EQ(Tool("list backup.pak.bz2"), 0) << m_strErr;
  EXPECT_EQ(SortedListing(), kTreeListing);
  EXPECT_TRUE(NothingLeftInTmp());

  // A .pak made by bzip2 itself lists the same.
  ASSERT_EQ(Shell("bzip2 -dkc " + Q("backup.pak.bz2") + " > " + Q("plain.pak")), 0);
  ASSERT_EQ(Tool("list plain.pak"), 0) << m_strErr;
  EXPECT_EQ(SortedListing(), kTreeListing);

  ASSERT_EQ(Tool("restore backup.pak.bz2 restored"), 0) << m_strErr;  // created when missing
  EXPECT_EQ(Shell("diff -r " + Q("tree") + " " + Q("restored")), 0);
  EXPECT_TRUE(NothingLeftInTmp());
}

TEST_F(PackageCommandsTest, FinalSlashesGoAndWithoutRecursionOnlyTheTopLevelIsPacked) {
  ASSERT_EQ(Tool("-q backup --no-recursion tree/// top"), 0) << m_strErr;
  ASSERT_EQ(Tool("list top.pak.bz2"), 0);
  EXPECT_EQ(m_strOut,
            "         6  2026-12-22T18:04:23Z  notes.txt\n"
            "1 file, 6 bytes\n");
}

TEST_F(PackageCommandsTest, VerifyNamesEveryDifferenceWithTheFolder) {
  ASSERT_EQ(Tool("backup -r tree backup"), 0) << m_strErr;
  EXPECT_EQ(Tool("verify backup.pak.bz2"), 0) << m_strErr;
  EXPECT_EQ(m_strOut, "ok: 4 files, 300014 bytes\n");
  EXPECT_EQ(Tool("verify backup.pak.bz2 tree/"), 0) << m_strErr;
  EXPECT_EQ(m_strOut, "ok: 4 files, 300014 bytes, as in tree/\n");

  // One byte changed in the middle, same size.
  std::string data = ReadBytes(Native("tree/Unterordner ä/tiefer/data.bin"));
  data[150'000] ^= 1;
  WriteBytes(Native("tree/Unterordner ä/tiefer/data.bin"), data);
  EXPECT_EQ(Tool("verify backup.pak.bz2 tree"), 1);
  EXPECT_EQ(m_strOut,
            "contents differ: Unterordner ä/tiefer/data.bin\n"
            "1 of 4 files differ\n");

  WriteBytes(Native("tree/notes.txt"), "hallo, Welt\n");
  fs::remove(Native("tree/Unterordner ä/Grüße.txt"));
  EXPECT_EQ(Tool("verify backup.pak.bz2 tree"), 1);
  EXPECT_NE(m_strOut.find("size differs: notes.txt\n"), std::string::npos) << m_strOut;
  EXPECT_NE(m_strOut.find("missing: Unterordner ä/Grüße.txt\n"), std::string::npos) << m_strOut;
  EXPECT_NE(m_strOut.find("3 of 4 files differ\n"), std::string::npos) << m_strOut;
  EXPECT_TRUE(NothingLeftInTmp());
}

TEST_F(PackageCommandsTest, DamagedOrMissingArchivesAreUnreadable) {
  ASSERT_EQ(Tool("backup -r tree backup"), 0) << m_strErr;
  const std::string compressed = ReadBytes(Native("backup.pak.bz2"));
  WriteBytes(Native("cut.pak.bz2"), compressed.substr(0, compressed.size() - 100));
  ASSERT_EQ(Shell("bzip2 -dkc " + Q("backup.pak.bz2") + " | head -c 1000 > " + Q("cut.pak")), 0);
  WriteBytes(Native("text.pak"), "no package at all");

  for (const char* archive : {"cut.pak.bz2", "cut.pak", "text.pak", "missing.pak.bz2"}) {
    for (const std::string command :
         {"list ", "verify ", "verify tree ", "-T 1 list ", "-T 3 list "}) {
      const bool bFolderFirst = command == "verify tree ";
      const std::string arguments =
          bFolderFirst ? "verify " + std::string(archive) + " tree" : command + archive;
      EXPECT_EQ(Tool(arguments), 2) << arguments;
      EXPECT_EQ(m_strOut, "") << arguments;
      EXPECT_NE(m_strErr.find(std::string("vorpa: ") + archive + ": "), std::string::npos)
          << arguments << ": " << m_strErr;
      EXPECT_TRUE(NothingLeftInTmp()) << arguments;
    }
  }
}

TEST_F(PackageCommandsTest, AForeignPackagesEscapingEntriesAreNamedNotFollowed) {
  RecordBytes inside;
  inside.contents = "abc";
  RecordBytes escaping;
  escaping.name = WideString(u"notes.txt");
  escaping.folder = WideString(u"..\\tree\\");
  escaping.contents = "hallo\n";
  RecordBytes steering;
  steering.name = WideString(u"\x1b[2Jx.txt");
  WriteBytes(Native("foreign.pak"), Package({inside, escaping, steering}));

  EXPECT_EQ(Tool("verify foreign.pak"), 1);
  EXPECT_EQ(m_strOut,
            "unsafe path: ../tree/notes.txt\n"
            "1 of 3 files differ\n");
  // Even where a file of that path and contents lies outside the folder.
  fs::create_directory(Native("dest"));
  WriteBytes(Native("dest/a.txt"), "abc");
  EXPECT_EQ(Tool("verify foreign.pak dest"), 1);
  EXPECT_NE(m_strOut.find("unsafe path: ../tree/notes.txt\n"), std::string::npos) << m_strOut;
  EXPECT_NE(m_strOut.find("missing: ?[2Jx.txt\n"), std::string::npos) << m_strOut;
  EXPECT_EQ(Tool("list foreign.pak"), 0);
  EXPECT_NE(m_strOut.find("  ?[2Jx.txt\n"), std::string::npos) << m_strOut;
}

// verify FOLDER finds each file where the restore writes it, by the same
// path and placement, and reads it the same confined way.
TEST_F(PackageCommandsTest, VerifyDecidesAsTheRestoreDoes) {
  const std::u16string kLongName(300, u'n');
  WriteBytes(
      Native("foreign.pak"),
      Package({FileRecord(u"x", "in sub", u"sub"),  // no final backslash
               FileRecord(std::u16string(u"a\0b", 3), "zero"),
               FileRecord(std::u16string(1, u'\xD800'), "unit"), FileRecord(kLongName, "long"),
               FileRecord(u"p.txt", "pipe"), FileRecord(u"v.txt", "victim", u"out\\")}));
  fs::create_directories(Native("dest"));
  fs::create_directories(Native("outside"));
  WriteBytes(Native("outside/v.txt"), "victim");
  ASSERT_EQ(Shell("bzip2 -k " + Q("foreign.pak")), 0);
  ASSERT_EQ(Tool("restore foreign.pak.bz2 dest"), 2) << m_strErr;
  EXPECT_EQ(ReadBytes(Native("dest/sub/x")), "in sub");
  // Then a pipe and a link out where the restore wrote two of the files.
  fs::remove(Native("dest/p.txt"));
  ASSERT_EQ(::mkfifo(Native("dest/p.txt").c_str(), 0600), 0);
  fs::remove_all(Native("dest/out"));
  fs::create_directory_symlink(Native("outside"), Native("dest/out"));

  EXPECT_EQ(Tool("verify foreign.pak dest"), 1);
  std::istringstream in(m_strOut);
  std::vector<std::string> lines;
  for (std::string text; std::getline(in, text);) lines.push_back(text);
  ASSERT_EQ(lines.size(), 6u) << m_strOut;
  EXPECT_EQ(lines[0], "unsafe path: a?b");
  EXPECT_EQ(lines[1].substr(0, 13), "unsafe path: ");
  EXPECT_EQ(lines[2].substr(0, 13), "unsafe path: ");
  EXPECT_EQ(lines[3], "cannot be read: p.txt") << "a pipe is not waited on";
  EXPECT_EQ(lines[4], "unsafe path: out/v.txt") << "no link followed out of the folder";
  EXPECT_EQ(lines[5], "5 of 6 files differ");
  EXPECT_TRUE(NothingLeftInTmp());
}

struct StatusCase {
  const char* arguments;
  int status;
};

TEST_F(PackageCommandsTest, ExitStatusIsTwoForAFailureOr64ForUsage) {
  ASSERT_EQ(Tool("backup -r tree backup"), 0) << m_strErr;
  const std::string compressed = ReadBytes(Native("backup.pak.bz2"));
  WriteBytes(Native("cut.pak.bz2"), compressed.substr(0, compressed.size() / 2));
  WriteBytes(Native("other.pak.bz2"), "");
  ASSERT_EQ(Shell("printf 'QUARNTAR 2.0\\0\\0\\0\\0' | bzip2 > " + Q("other.pak.bz2")), 0);

  const StatusCase cases[] = {
      {"backup tree no-such-folder/backup", 2},  // writing the package
      {"backup ' ' backup", 2},
      {"restore missing.pak.bz2 out", 2},
      {"restore cut.pak.bz2 out", 2},
      {"restore other.pak.bz2 out", 2},
      {"restore backup.pak.bz2 ''", 64},  // a blank folder would be the root
      {"backup tree", 64},
      {"backup a b c", 64},
      {"restore backup.pak.bz2", 64},
      {"restore -r backup.pak.bz2 out", 64},
      {"list", 64},
      {"list a b", 64},
      {"verify", 64},
      {"verify a b c", 64},
      {"list --bogus backup.pak.bz2", 64},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Tool(c.arguments), c.status) << c.arguments << ": " << m_strErr;
    // A failed decompression leaves its private folder, as the export does
    // by design; the tool's own reading never does.
    if (!std::string_view(c.arguments).starts_with("restore")) {
      EXPECT_TRUE(NothingLeftInTmp()) << c.arguments;
    }
    fs::remove_all(Native("tmp"));
    fs::create_directory(Native("tmp"));
  }
}

}  // namespace
}  // namespace vorpa::test
