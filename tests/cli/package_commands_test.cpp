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

// Runs the built tool through a shell against a small tree made afresh for each test, then judges
// it by exit status, by its two output streams and by the files it leaves. Tool() is the path the
// tests share: it runs one command line in the scratch folder and stores what was printed in
// m_strOut and m_strErr, which the following checks read. Each further call overwrites both, so a
// test that needs an earlier message copies it first. DecisionTest builds on this fixture and
// turns the same steps into a table of cases.
class PackageCommandsTest : public ScratchTest {
 protected:
  // The base class goes first, because the names below are resolved inside its scratch folder. The
  // files hold 6, 8, 300000 and 0 bytes, together the 300014 that the listings and verify results
  // name. "grüße\n" counts 8 and not 6, as ü and ß take two bytes each in UTF-8.
  void SetUp() override {
    ScratchTest::SetUp();
    fs::create_directories(Native("tmp"));
    fs::create_directories(Native("tree/Unterordner ä/tiefer"));
    WriteBytes(Native("tree/notes.txt"), "hallo\n");
    WriteBytes(Native("tree/Unterordner ä/Grüße.txt"), "grüße\n");
    WriteBytes(Native("tree/Unterordner ä/tiefer/data.bin"), SampleText(300'000));
    WriteBytes(Native("tree/Unterordner ä/tiefer/empty"), "");
    // The times are set after the last write, since writing a file would move its modification
    // time to now. The four differ from one another, so a swapped time shows in a listing. The
    // last one is 2147483647 seconds after 1970, the largest value of a signed 32-bit time.
    Touch("tree/notes.txt", "2026-12-22 18:04:23");
    Touch("tree/Unterordner ä/Grüße.txt", "2009-10-28 09:30:00");
    Touch("tree/Unterordner ä/tiefer/data.bin", "2001-02-03 04:05:06");
    Touch("tree/Unterordner ä/tiefer/empty", "2038-01-19 03:14:07");
  }

  // Takes the time in UTC, so the expected listings do not depend on the machine's time zone.
  // Without -a or -m, touch sets the access time along with the modification time, and the restore
  // cases compare both. ASSERT_EQ needs a function that returns void, and a failure leaves only
  // this helper, not its caller.
  void Touch(const std::string& name, const std::string& utc) {
    ASSERT_EQ(Shell("touch -d '" + utc + " UTC' " + Q(name)), 0);
  }
  // Gives the full path as one shell word, which the space in "Unterordner ä" makes necessary.
  // Nothing is escaped inside the quotes, so a name must not hold a single quote. An empty name
  // stands for the scratch folder itself.
  std::string Q(const std::string& name) const {
    std::string quoted(1, '\'');
    quoted += Native(name).string();
    return quoted += '\'';
  }

  // Runs the tool without a display, with the scratch folder's tmp as the
  // temporary folder; stdout is kept, stderr goes to "err".
  int Tool(const std::string& arguments) {
    // The arguments reach the shell as they are, so a caller quotes a blank or empty operand
    // itself, as in "backup ' ' backup". Because of the cd, relative names work and the tool's
    // messages show them as typed, without the scratch path. "out" and "err" lie beside tree and
    // not in it, so a backup of tree does not pick them up.
    const int status = Shell("cd " + Q("") + " && env -u DISPLAY TMPDIR=" + Q("tmp") + " '" +
                             VORPA_TOOL + "' " + arguments + " >" + Q("out") + " 2>" + Q("err"));
    // The files stay on disk after they are read, and the table's check commands grep them there.
    // They are written anew by the next call of Tool, not by commands given to Shell directly.
    m_strOut = ReadBytes(Native("out"));
    m_strErr = ReadBytes(Native("err"));
    return status;
  }
  // Needs the tmp folder to exist, since is_empty throws for a missing path. A test that removes
  // tmp has to make it again before asking.
  bool NothingLeftInTmp() const { return fs::is_empty(m_folder / "tmp"); }
  // The listing's entry lines in sorted order (a walk lists in the folder's
  // own order), then its last line.
  std::string SortedListing() const {
    // Works on the output of the last Tool call. Sizes are padded with blanks on the left and a
    // blank sorts before a digit, so plain string order is also order by size: 0, 6, 8, 300000 for
    // the test tree.
    std::istringstream in(m_strOut);
    std::vector<std::string> lines;
    for (std::string text; std::getline(in, text);) lines.push_back(text);
    // With no output there is no last line to take, and back() on an empty vector is undefined.
    // The empty result then fails the comparison with the expected listing in the ordinary way.
    if (lines.empty()) return "";
    // A copy and not a reference, because pop_back destroys the element. The total is kept out of
    // the sort: "4 files" begins with a digit and would otherwise land wherever its characters put
    // it.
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

// The expected result of SortedListing() for the tree of SetUp, so its lines stand in sorted order
// and not in the order the tool prints. A change to a size, time or name in SetUp has to be made
// here too, and in the totals the other tests spell out.
const char kTreeListing[] =
    "         0  2038-01-19T03:14:07Z  Unterordner ä/tiefer/empty\n"
    "         6  2026-12-22T18:04:23Z  notes.txt\n"
    "         8  2009-10-28T09:30:00Z  Unterordner ä/Grüße.txt\n"
    "    300000  2001-02-03T04:05:06Z  Unterordner ä/tiefer/data.bin\n"
    "4 files, 300014 bytes\n";

// Follows one archive from backup through list to restore, with bzip2 and diff as independent
// judges. The steps build on each other, hence ASSERT for the tool runs: without the archive the
// later checks would only repeat the first failure.
TEST_F(PackageCommandsTest, BackupListAndRestoreANestedTree) {
  // The slash a shell's completion adds, and the option after the operands.
  ASSERT_EQ(Tool("backup tree/ backup -r"), 0) << m_strErr;
  // The target was given as "backup", so the tool added the ending itself. The uncompressed
  // package must not be left beside the compressed one.
  EXPECT_TRUE(fs::exists(Native("backup.pak.bz2")));
  EXPECT_FALSE(fs::exists(Native("backup.pak")));
  EXPECT_EQ(Shell("bzip2 -t " + Q("backup.pak.bz2")), 0);

  // Listing has to read the compressed package, and whatever it puts in the temporary folder for
  // that must be gone when it ends. The check therefore comes after the run, and again after the
  // restore.
  ASSERT_EQ(Tool("list backup.pak.bz2"), 0) << m_strErr;
  EXPECT_EQ(SortedListing(), kTreeListing);
  EXPECT_TRUE(NothingLeftInTmp());

  // A .pak made by bzip2 itself lists the same.
  ASSERT_EQ(Shell("bzip2 -dkc " + Q("backup.pak.bz2") + " > " + Q("plain.pak")), 0);
  ASSERT_EQ(Tool("list plain.pak"), 0) << m_strErr;
  EXPECT_EQ(SortedListing(), kTreeListing);

  ASSERT_EQ(Tool("restore backup.pak.bz2 restored"), 0) << m_strErr;  // created when missing
  // diff -r reports files found on one side only as well as differing contents, so it covers both
  // a lost file and an extra one. It does not look at times or modes; the table below has cases
  // for those.
  EXPECT_EQ(Shell("diff -r " + Q("tree") + " " + Q("restored")), 0);
  EXPECT_TRUE(NothingLeftInTmp());
}

// Three slashes in a row must not change what is packed or how entries are named: notes.txt is
// listed without any prefix. Only one entry remains, so the output is compared directly and needs
// no sorting. The total also shows the singular, "1 file".
TEST_F(PackageCommandsTest, FinalSlashesGoAndWithoutRecursionOnlyTheTopLevelIsPacked) {
  ASSERT_EQ(Tool("-q backup --no-recursion tree/// top"), 0) << m_strErr;
  ASSERT_EQ(Tool("list top.pak.bz2"), 0);
  EXPECT_EQ(m_strOut,
            "         6  2026-12-22T18:04:23Z  notes.txt\n"
            "1 file, 6 bytes\n");
}

// Exit status 0 means no difference, 1 means differences were found. Without a folder verify
// examines the archive alone; with one it also compares the files on disk and repeats the folder's
// name as typed, here with its slash.
TEST_F(PackageCommandsTest, VerifyNamesEveryDifferenceWithTheFolder) {
  ASSERT_EQ(Tool("backup -r tree backup"), 0) << m_strErr;
  EXPECT_EQ(Tool("verify backup.pak.bz2"), 0) << m_strErr;
  EXPECT_EQ(m_strOut, "ok: 4 files, 300014 bytes\n");
  EXPECT_EQ(Tool("verify backup.pak.bz2 tree/"), 0) << m_strErr;
  EXPECT_EQ(m_strOut, "ok: 4 files, 300014 bytes, as in tree/\n");

  // One byte changed in the middle, same size; the rewrite moves its time,
  // which the archive's account of the tree keeps to the nanosecond.
  std::string data = ReadBytes(Native("tree/Unterordner ä/tiefer/data.bin"));
  // XOR with 1 flips the lowest bit, so the byte changes whatever it was and the size stays
  // 300000. Only a comparison of the contents can find this. The file is named twice in the output
  // but counts once in "1 of 4 files differ".
  data[150'000] ^= 1;
  WriteBytes(Native("tree/Unterordner ä/tiefer/data.bin"), data);
  EXPECT_EQ(Tool("verify backup.pak.bz2 tree"), 1);
  EXPECT_EQ(m_strOut,
            "contents differ: Unterordner ä/tiefer/data.bin\n"
            "modification time differs: Unterordner ä/tiefer/data.bin\n"
            "1 of 4 files differ\n");

  // The new text has 12 bytes instead of 6, so the size alone tells the difference. data.bin is
  // still altered from the step before, which makes three files: data.bin, notes.txt and the
  // removed Grüße.txt.
  WriteBytes(Native("tree/notes.txt"), "hallo, Welt\n");
  fs::remove(Native("tree/Unterordner ä/Grüße.txt"));
  EXPECT_EQ(Tool("verify backup.pak.bz2 tree"), 1);
  // The messages are searched for one by one, so this part does not depend on the order in which
  // verify reports them. The whole output is streamed into the failure text, because find alone
  // would not show what was printed.
  EXPECT_NE(m_strOut.find("size differs: notes.txt\n"), std::string::npos) << m_strOut;
  EXPECT_NE(m_strOut.find("missing: Unterordner ä/Grüße.txt\n"), std::string::npos) << m_strOut;
  // The folder that lost a file has another time now.
  EXPECT_NE(m_strOut.find("modification time differs: Unterordner ä\n"), std::string::npos)
      << m_strOut;
  // Files and other entries are counted apart. The one folder is "Unterordner ä", whose time moved
  // when Grüße.txt was removed from it, and it must not raise the three to four.
  EXPECT_NE(m_strOut.find("3 of 4 files differ, and 1 link or folder\n"), std::string::npos)
      << m_strOut;
  EXPECT_TRUE(NothingLeftInTmp());
}

// Runs four unusable archives through list and verify, the listing also with two settings of -T.
// Each pairing must end in status 2, print nothing on standard output and name the archive on
// standard error.
TEST_F(PackageCommandsTest, DamagedOrMissingArchivesAreUnreadable) {
  ASSERT_EQ(Tool("backup -r tree backup"), 0) << m_strErr;
  const std::string compressed = ReadBytes(Native("backup.pak.bz2"));
  // Loses the last 100 bytes of the compressed stream, so its beginning can still be decompressed
  // and the damage shows only towards the end. This is the case in which a listing could be
  // printed too early.
  WriteBytes(Native("cut.pak.bz2"), compressed.substr(0, compressed.size() - 100));
  // Here the package itself is cut, after 1000 bytes, and no compression is involved that could
  // notice it. head may close the pipe while bzip2 is still writing; the shell reports the status
  // of the last command in a pipeline, so that does not fail the step.
  ASSERT_EQ(Shell("bzip2 -dkc " + Q("backup.pak.bz2") + " | head -c 1000 > " + Q("cut.pak")), 0);
  WriteBytes(Native("text.pak"), "no package at all");

  for (const char* archive : {"cut.pak.bz2", "cut.pak", "text.pak", "missing.pak.bz2"}) {
    for (const std::string command :
         {"list ", "verify ", "verify tree ", "-T 1 list ", "-T 3 list "}) {
      // "verify tree " is only a marker for the form with a folder. The archive has to stand
      // before the folder, so appending its name as for the other commands would give the operands
      // in the wrong order.
      const bool bFolderFirst = command == "verify tree ";
      const std::string arguments =
          bFolderFirst ? "verify " + std::string(archive) + " tree" : command + archive;
      // Status 2 keeps an unreadable archive apart from one that merely differs, which is 1. The
      // empty output means that no entry may be listed before the damage is found. The message
      // must start with the tool's name and then the archive as it was typed.
      EXPECT_EQ(Tool(arguments), 2) << arguments;
      EXPECT_EQ(m_strOut, "") << arguments;
      EXPECT_NE(m_strErr.find(std::string("vorpa: ") + archive + ": "), std::string::npos)
          << arguments << ": " << m_strErr;
      EXPECT_TRUE(NothingLeftInTmp()) << arguments;
    }
  }
}

// Builds a package by hand, since a backup of a real folder would not give such entries. Its three
// records are a plain one, one whose folder leads upwards, and one with a control character in its
// name.
TEST_F(PackageCommandsTest, AForeignPackagesEscapingEntriesAreNamedNotFollowed) {
  RecordBytes inside;
  inside.contents = "abc";
  // Seen from dest, ..\tree\notes.txt is the scratch folder's own tree/notes.txt, and the contents
  // are the same "hallo\n". If verify followed the path it would find a perfect match, so only a
  // refusal of the path itself gives the expected line.
  RecordBytes escaping;
  escaping.name = WideString(u"notes.txt");
  escaping.folder = WideString(u"..\\tree\\");
  escaping.contents = "hallo\n";
  RecordBytes steering;
  // The name begins with the terminal sequence that clears the screen. Printed as it is, it would
  // act on the terminal of whoever lists the package, so the outputs below must show a question
  // mark in place of the escape character.
  steering.name = WideString(u"\x1b[2Jx.txt");
  WriteBytes(Native("foreign.pak"), Package({inside, escaping, steering}));

  // The path is judged even without a folder to compare with. Only the escaping entry counts as a
  // difference; the odd name alone does not, hence 1 of 3.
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
  // Listing the same package succeeds, because list reports what the package holds and writes
  // nothing to those paths.
  EXPECT_EQ(Tool("list foreign.pak"), 0);
  EXPECT_NE(m_strOut.find("  ?[2Jx.txt\n"), std::string::npos) << m_strOut;
}

// verify FOLDER finds each file where the restore writes it, by the same
// path and placement, and reads it the same confined way.
TEST_F(PackageCommandsTest, VerifyDecidesAsTheRestoreDoes) {
  // Longer than the 255 bytes that common Linux file systems allow for one name, so creating the
  // file fails although its path is otherwise ordinary.
  const std::u16string kLongName(300, u'n');
  // The order of the records matters, as the lines checked below follow it. The length 3 is given
  // because a string made from the pointer alone would end at the zero character, leaving just
  // "a". 0xD800 is half of a surrogate pair and on its own no valid UTF-16, so it has no proper
  // UTF-8 form.
  WriteBytes(
      Native("foreign.pak"),
      Package({FileRecord(u"x", "in sub", u"sub"),  // no final backslash
               FileRecord(std::u16string(u"a\0b", 3), "zero"),
               FileRecord(std::u16string(1, u'\xD800'), "unit"), FileRecord(kLongName, "long"),
               FileRecord(u"p.txt", "pipe"), FileRecord(u"v.txt", "victim", u"out\\")}));
  fs::create_directories(Native("dest"));
  fs::create_directories(Native("outside"));
  // The same contents as the package's out/v.txt. Once dest/out is a link to this folder,
  // following it would make the file look right, so the test can tell a followed link from a
  // refused one.
  WriteBytes(Native("outside/v.txt"), "victim");
  // -k keeps foreign.pak, which the verify below reads in its uncompressed form while the restore
  // takes the compressed one.
  ASSERT_EQ(Shell("bzip2 -k " + Q("foreign.pak")), 0);
  // Status 2 because some entries cannot be written, but the others still are: dest/sub/x,
  // dest/p.txt and dest/out/v.txt exist afterwards, and the next steps replace two of them.
  ASSERT_EQ(Tool("restore foreign.pak.bz2 dest"), 2) << m_strErr;
  EXPECT_EQ(ReadBytes(Native("dest/sub/x")), "in sub");
  // Then a pipe and a link out where the restore wrote two of the files.
  fs::remove(Native("dest/p.txt"));
  // Opening a pipe for reading blocks until something opens it for writing, and nothing does here.
  // A verify that opened it like an ordinary file would hang the test instead of failing it.
  ASSERT_EQ(::mkfifo(Native("dest/p.txt").c_str(), 0600), 0);
  fs::remove_all(Native("dest/out"));
  fs::create_directory_symlink(Native("outside"), Native("dest/out"));

  EXPECT_EQ(Tool("verify foreign.pak dest"), 1);
  std::istringstream in(m_strOut);
  std::vector<std::string> lines;
  for (std::string text; std::getline(in, text);) lines.push_back(text);
  // Stops here when the count is wrong, since the indexes below would reach past the end. Six
  // lines are five differences and the total.
  ASSERT_EQ(lines.size(), 6u) << m_strOut;
  EXPECT_EQ(lines[0], "unsafe path: a?b");
  // Just the 13 characters of "unsafe path: " are compared, so the test leaves open how the lone
  // surrogate is displayed.
  EXPECT_EQ(lines[1].substr(0, 13), "unsafe path: ");
  EXPECT_EQ(lines[2], "file name too long: " + std::string(300, 'n')) << "as the restore says";
  EXPECT_EQ(lines[3], "cannot be read: p.txt") << "a pipe is not waited on";
  EXPECT_EQ(lines[4], "unsafe path: out/v.txt") << "no link followed out of the folder";
  // The one file that matches is sub/x. Zero character, surrogate, long name, pipe and link make
  // the five.
  EXPECT_EQ(lines[5], "5 of 6 files differ");
  EXPECT_TRUE(NothingLeftInTmp());
}

// One command line for Tool() and the exit status it must give.
struct StatusCase {
  const char* arguments;
  int status;
};

// Status 2 is for a command that was understood but could not be carried out, 64 for a command
// line that is wrong in itself, the value sysexits.h calls EX_USAGE. The archives are prepared
// first so that the table can name them.
TEST_F(PackageCommandsTest, ExitStatusIsTwoForAFailureOr64ForUsage) {
  ASSERT_EQ(Tool("backup -r tree backup"), 0) << m_strErr;
  const std::string compressed = ReadBytes(Native("backup.pak.bz2"));
  WriteBytes(Native("cut.pak.bz2"), compressed.substr(0, compressed.size() / 2));
  WriteBytes(Native("other.pak.bz2"), "");
  // printf turns each \0 into a zero byte. The result is a complete bzip2 stream, so decompression
  // succeeds and the failure has to come from what the stream contains.
  ASSERT_EQ(Shell("printf 'QUARNTAR 2.0\\0\\0\\0\\0' | bzip2 > " + Q("other.pak.bz2")), 0);

  // The usage cases cover too few operands, too many, an option the command does not take and one
  // that does not exist. A wrong count can still be valid for another command: "backup a b c" is a
  // usage error, while list takes further names as members.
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
      {"list a b", 2},  // b a member: a cannot be opened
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
    // Each case starts with an empty temporary folder. Otherwise what a failed restore left there
    // would make the check fail for a later case that did nothing wrong.
    fs::remove_all(Native("tmp"));
    fs::create_directory(Native("tmp"));
  }
}

// --one-file-system as a person runs it: what lies on another device (here
// /dev/shm, reached by a link that -L follows) is not stored, and the
// backup says how many folders it did not enter.
TEST_F(PackageCommandsTest, OneFileSystemEntersNoFolderOnAnotherDevice) {
  // Both are filled by stat below and serve only to compare device numbers. If the scratch folder
  // itself lies on the device of /dev/shm there is no border to cross, and the test is skipped.
  struct stat tree {
  }, shm{};
  if (::stat(Native("tree").c_str(), &tree) != 0 || ::stat("/dev/shm", &shm) != 0 ||
      tree.st_dev == shm.st_dev) {
    GTEST_SKIP() << "no /dev/shm on a device of its own";
  }
  // A writable array and not a pointer to a literal, because mkdtemp replaces the six X in place
  // and the result is used as the path afterwards.
  char elsewhere[] = "/dev/shm/vorpa-tool.XXXXXX";
  ASSERT_NE(::mkdtemp(elsewhere), nullptr);
  WriteBytes(fs::path(elsewhere) / "far.txt", "far");
  fs::create_directory_symlink(elsewhere, Native("tree/linked"));
  // Both backups run and the folder in /dev/shm is removed before the first ASSERT looks at a
  // result. It lies outside the scratch folder, and a failed ASSERT returns at once, so checking
  // earlier could leave it behind. The first message is copied because the second run replaces
  // m_strErr.
  const int status = Tool("backup -L --one-file-system tree x");
  const std::string told = m_strErr;
  const int entered = Tool("backup -L tree y");
  fs::remove_all(elsewhere);
  ASSERT_EQ(status, 0) << told;
  EXPECT_EQ(told,
            "vorpa: tree: 1 folder on another file system not entered, as --one-file-system "
            "asks\n");
  // The control run: the same command without --one-file-system must store far.txt as
  // linked/far.txt. Without it, the absence of the file from x would prove nothing, since -L might
  // simply not have followed the link.
  ASSERT_EQ(entered, 0) << m_strErr;
  ASSERT_EQ(Tool("list x.pak.bz2"), 0);
  EXPECT_EQ(m_strOut.find("far.txt"), std::string::npos) << m_strOut;
  ASSERT_EQ(Tool("list y.pak.bz2"), 0);
  EXPECT_NE(m_strOut.find("linked/far.txt"), std::string::npos) << "without it, entered";
}

// A real mount point (where the test may mount) is kept as an empty folder,
// as tar --one-file-system keeps it.
TEST_F(PackageCommandsTest, OneFileSystemKeepsAMountPointAsAnEmptyFolder) {
  fs::create_directories(Native("tree/mnt"));
  // Mounting normally needs privileges, so a refusal skips the test and does not fail it. The
  // shell's own message is dropped.
  if (Shell("mount -t tmpfs vorpa-test " + Q("tree/mnt") + " 2>/dev/null") != 0) {
    GTEST_SKIP() << "no tmpfs can be mounted here";
  }
  // Written after the mount, so the file lies on the tmpfs and not in the folder beneath it. It is
  // what the backup must leave out.
  WriteBytes(Native("tree/mnt/far.txt"), "far");
  const int status = Tool("backup --one-file-system tree x");
  const std::string told = m_strErr;
  // Unmounts before an ASSERT can end the test, as a mount left in place would stand in the way of
  // removing the scratch folder. The status and message were saved above, so they can be judged
  // afterwards.
  EXPECT_EQ(Shell("umount " + Q("tree/mnt")), 0);
  ASSERT_EQ(status, 0) << told;
  EXPECT_NE(told.find("1 folder on another file system not entered"), std::string::npos) << told;
  ASSERT_EQ(Tool("restore x.pak.bz2 r"), 0) << m_strErr;
  // ASSERT, because is_empty throws when the path does not exist. Together the two lines tell a
  // folder kept empty from one that was dropped or one that was filled. notes.txt then shows that
  // the rest of the tree was stored as usual.
  ASSERT_TRUE(fs::is_directory(Native("r/mnt")));
  EXPECT_TRUE(fs::is_empty(Native("r/mnt")));
  EXPECT_EQ(ReadBytes(Native("r/notes.txt")), "hallo\n");
}

// The tool's decisions about what exists already, what a name means and
// what is selected, each case on its own scratch folder with the tree.
struct DecisionCase {
  // Becomes the last part of the test's name, so it has to be unique in the table and made of
  // letters, digits and underscores only.
  const char* label;
  const char* setup;  // shell commands in the scratch folder; VORPA is the tool
  const char* arguments;
  int status;
  // Compared as C strings, so the expected bytes cannot hold a zero character. "out" may be named
  // here as well, which is how the -c cases check standard output.
  std::vector<std::pair<const char*, const char*>> contents;  // file, its bytes after
  std::vector<const char*> absent;
  // A part of the expected error output, not the whole. The default matches anything, as the empty
  // string is found at position 0, so a case that leaves it out says nothing about messages; those
  // that require silence use "test ! -s err" in check.
  const char* errPart = "";
  // Runs after the other checks and may itself create files, such as a restored folder r. The
  // default is the shell command that succeeds. VORPA stands for the tool here too.
  const char* check = "true";  // shell commands that must succeed afterwards
};

class DecisionTest : public PackageCommandsTest,
                     public ::testing::WithParamInterface<DecisionCase> {
 protected:
  // Replaces each VORPA, five characters long, by the tool's quoted path. The search starts again
  // from the front every time, so the path itself must not contain VORPA in capitals or the loop
  // would not end. Commands run this way keep the caller's display and temporary folder, unlike
  // those run through Tool().
  std::string WithTool(const std::string& commands) const {
    std::string text = commands;
    for (std::size_t at; (at = text.find("VORPA")) != std::string::npos;) {
      text.replace(at, 5, std::string("'") + VORPA_TOOL + "'");
    }
    return "cd " + Q("") + " && " + text;
  }
};

// Plays one row of the table: setup, the tool, then the checks. In
// compress_keeps_an_existing_output, for example, setup writes "old\n" to f.bz2, "compress f" must
// end with 2, f.bz2 must still hold "old\n", and the error output must contain "f.bz2: exists; not
// replaced".
TEST_P(DecisionTest, DoesWhatTheUserMeant) {
  const DecisionCase& c = GetParam();
  // A failed setup ends the case, since the tool would then be judged on files that are not there.
  // The setups join their commands with &&, so the first one that fails decides the status.
  ASSERT_EQ(Shell(WithTool(c.setup)), 0) << c.setup;
  EXPECT_EQ(Tool(c.arguments), c.status) << m_strErr;
  for (const auto& [name, bytes] : c.contents) {
    EXPECT_EQ(ReadBytes(Native(name)), bytes) << name;
  }
  // Has to come before the check commands, which may create a file by one of these names. exists
  // follows links, so a dangling link would count as absent.
  for (const char* name : c.absent) EXPECT_FALSE(fs::exists(Native(name))) << name;
  EXPECT_NE(m_strErr.find(c.errPart), std::string::npos) << m_strErr;
  EXPECT_EQ(Shell(WithTool(c.check)), 0) << c.check;
}

// Leaves an archive t.pak.bz2 and a folder r in which notes.txt already exists with other
// contents. "mine\n" against the stored "hallo\n" shows whether a restore replaced the file or
// kept it.
const char kBackedUp[] = "VORPA -q backup tree t && mkdir r && echo mine > r/notes.txt";
// A time before 1970 is stored as unknown (-1).
const char kUnknownTimeBackedUp[] =
    "touch -d '1960-01-01 UTC' tree/notes.txt && VORPA -q backup tree t && mkdir r && "
    "echo mine > r/notes.txt && touch -d 2001-01-01 r/notes.txt";
// 2001-02-03 04:05:06 UTC is 981173106.
const char kStampedInput[] = "echo x > f && chmod 600 f && touch -d '2001-02-03 04:05:06 UTC' f";

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, DecisionTest,
    ::testing::Values(
        DecisionCase{"compress_keeps_an_existing_output", "echo x > f && echo old > f.bz2", "compress f", 2, {{"f.bz2", "old\n"}}, {}, "f.bz2: exists; not replaced"},
        DecisionCase{"compress_force_replaces", "echo x > f && echo old > f.bz2", "compress -f f", 0, {}, {}, "", "bzip2 -t f.bz2"},
        DecisionCase{"compress_of_a_bz2_name", "echo x > g.bz2", "compress g.bz2", 2, {}, {"g.bz2.bz2"}, "already ends in .bz2"},
        DecisionCase{"compress_of_a_bz2_name_forced", "echo x > g.bz2", "compress -f g.bz2", 0, {}, {}, "", "bzip2 -t g.bz2.bz2"},
        DecisionCase{"uncompress_of_no_bzip2_data", "echo text > b.bz2 && echo keep > b", "uncompress -f b.bz2", 2, {{"b", "keep\n"}}, {}, "not bzip2 data"},
        DecisionCase{"uncompress_keeps_an_existing_output", "echo x | bzip2 > u.bz2 && echo old > u", "uncompress u.bz2", 2, {{"u", "old\n"}}, {}, "u: exists"},
        DecisionCase{"uncompress_without_the_ending", "echo x | bzip2 > doc.tbz2", "uncompress doc.tbz2", 2, {}, {"doc.", "doc"}, "-o NAME"},
        DecisionCase{"uncompress_with_output", "echo x | bzip2 > doc.tbz2", "uncompress -o doc.txt doc.tbz2", 0, {{"doc.txt", "x\n"}}, {}},
        DecisionCase{"uncompress_of_an_upper_case_ending", "echo x | bzip2 > UP.BZ2", "uncompress UP.BZ2", 0, {{"UP", "x\n"}}, {}},
        DecisionCase{"backup_of_a_missing_folder", "true", "backup nosuch x", 2, {}, {"x.pak.bz2"}, "nosuch: cannot be backed up: no such folder"},
        DecisionCase{"backup_of_a_file", "true", "backup tree/notes.txt x", 2, {}, {"x.pak.bz2"}, "not a folder"},
        DecisionCase{"backup_into_a_folder_ending_in_a_separator", "mkdir backups", "backup tree backups/", 0, {}, {"backups/.pak.bz2"}, "", "test -f backups/tree.pak.bz2"},
        DecisionCase{"backup_into_an_existing_folder", "mkdir backups", "backup tree backups", 0, {}, {"backups.pak.bz2"}, "", "test -f backups/tree.pak.bz2"},
        DecisionCase{"backup_target_with_its_ending", "true", "backup tree x.pak.bz2", 0, {}, {"x.pak.bz2.pak.bz2"}, "", "test -f x.pak.bz2"},
        // A blank TARGET would be the current folder, as a blank FOLDER of restore would be the drive's root.
        DecisionCase{"backup_to_a_blank_target", "true", "backup tree ' '", 64, {}, {".pak.bz2", "tree.pak.bz2"}, "vorpa: the TARGET operand is empty: vorpa backup FOLDER TARGET"},
        DecisionCase{"backup_to_an_empty_target", "true", "backup tree ''", 64, {}, {".pak.bz2", "tree.pak.bz2"}, "vorpa: the TARGET operand is empty"},
        DecisionCase{"backup_keeps_an_existing_archive", "echo old > x.pak.bz2", "backup tree x", 2, {{"x.pak.bz2", "old\n"}}, {}, "x.pak.bz2: exists"},
        DecisionCase{"backup_storing_nothing_warns", "mkdir empty", "backup empty e", 0, {}, {}, "empty: warning: no file to store"},
        DecisionCase{"backup_without_recursion", "true", "backup --no-recursion tree x", 0, {}, {}, "", "VORPA list x.pak.bz2 | grep -q notes.txt && ! VORPA list x.pak.bz2 | grep -q data.bin"},
        DecisionCase{"backup_excludes_by_name_and_by_folder", "printf 'tief*\\n' > patterns", "backup --exclude '*.txt' --exclude-from patterns tree x", 0, {}, {}, "", "VORPA list x.pak.bz2 | grep -q '^0 files'"},
        DecisionCase{"backup_excludes_by_lines_of_any_ending", "printf 'tief*\\r\\n\\r\\n*.txt' > patterns", "backup --exclude-from patterns tree x", 0, {}, {}, "", "VORPA list x.pak.bz2 | grep -q '^0 files'"},
        DecisionCase{"backup_with_patterns_not_there", "true", "backup --exclude-from nosuch tree x", 2, {}, {"x.pak.bz2"}, "vorpa: nosuch: the patterns cannot be read"},
        DecisionCase{"backup_with_a_folder_for_patterns", "mkdir patterns", "backup --exclude-from patterns tree x", 2, {}, {"x.pak.bz2"}, "vorpa: patterns: the patterns cannot be read"},
        DecisionCase{"backup_excludes_a_relative_path", "true", "backup --exclude 'Unterordner ä/*.txt' tree x", 0, {}, {}, "", "VORPA list x.pak.bz2 | grep -q notes.txt && ! VORPA list x.pak.bz2 | grep -q Grüße"},
        // The archive's name is tried before the walk, by a dry run too; none is left behind.
        DecisionCase{"backup_target_tried_before_the_walk", "printf x > 'tree/back\\slash.txt'", "backup tree nodir/x", 2, {}, {"nodir"}, "vorpa: nodir/x.pak.bz2: cannot be created: No such file or directory", "! grep -q slash err"},
        DecisionCase{"dry_run_tries_the_target", "true", "backup --dry-run tree nodir/x", 2, {}, {"nodir"}, "vorpa: nodir/x.pak.bz2: cannot be created", "test ! -s out"},
        DecisionCase{"dry_run_leaves_nothing_beside_the_target", "mkdir backups", "backup --dry-run tree backups/x", 0, {}, {}, "", "test -z \"$(ls -A backups)\""},
        // Never the archive in itself, by the file and not its name: the one written, the one replaced, a second name of it.
        DecisionCase{"backup_into_its_own_folder", "true", "backup tree tree/t", 0, {}, {}, "tree/t.pak.bz2: file is the archive; not stored", "VORPA list tree/t.pak.bz2 | tail -1 | grep -qx '4 files, 300014 bytes'"},
        DecisionCase{"backup_replacing_the_archive_in_its_folder", "VORPA -q backup tree tree/t && ln tree/t.pak.bz2 'tree/Unterordner ä/copy'", "backup -f tree tree/t", 0, {}, {}, "tree/Unterordner ä/copy: file is the archive", "VORPA list tree/t.pak.bz2 | tail -1 | grep -qx '4 files, 300014 bytes' && test $(ls -A tree | wc -l) = 3"},
        DecisionCase{"dry_run_plans_no_archive_in_the_folder", "VORPA -q backup tree tree/t", "backup --dry-run tree tree/t", 0, {}, {}, "tree/t.pak.bz2: file is the archive", "! grep -q t.pak.bz2 out && test $(wc -l < out) = 4"},
        // --exclude takes what the package cannot hold too: nothing counted, nothing failed, nothing in the account of the tree.
        DecisionCase{"backup_excludes_what_the_package_cannot_hold", "mkfifo tree/pipe && mkdir tree/hollow && printf x > \"tree/$(printf 'odd\\377')\"", "backup --exclude pipe --exclude hollow --exclude 'odd*' tree x", 0, {}, {}, "", "test ! -s err && VORPA restore x.pak.bz2 r && test ! -e r/hollow && test ! -e r/pipe && test -d 'r/Unterordner ä/tiefer'"},
        DecisionCase{"dry_run_writes_nothing", "true", "backup --dry-run --exclude tiefer tree x", 0, {}, {"x.pak.bz2"}, "", "grep -qx notes.txt out && ! grep -q data.bin out"},
        DecisionCase{"restore_selected_members", "VORPA -q backup tree t", "restore t.pak.bz2 r 'Unterordner ä/tiefer/'", 0, {{"r/Unterordner ä/tiefer/empty", ""}}, {"r/notes.txt", "r/Unterordner ä/Grüße.txt"}},
        DecisionCase{"restore_a_member_not_there", "VORPA -q backup tree t", "restore t.pak.bz2 r notes.txt nothere", 2, {{"r/notes.txt", "hallo\n"}}, {}, "nothere: not found in the archive"},
        DecisionCase{"restore_into_a_folder_below_a_missing_one", kBackedUp, "restore t.pak.bz2 gone/r", 2, {}, {"gone"}, "vorpa: gone/r: cannot be created: "},
        DecisionCase{"restore_into_a_file", "VORPA -q backup tree t && echo x > plain", "restore t.pak.bz2 plain", 2, {{"plain", "x\n"}}, {}, "vorpa: plain: cannot be restored into: not a folder"},
        DecisionCase{"restore_replaces_by_default", kBackedUp, "restore t.pak.bz2 r", 0, {{"r/notes.txt", "hallo\n"}}, {}},
        DecisionCase{"restore_keeps_old_files", kBackedUp, "restore -k -v t.pak.bz2 r", 0, {{"r/notes.txt", "mine\n"}, {"r/Unterordner ä/Grüße.txt", "grüße\n"}}, {}, "", "grep -q 'notes.txt: exists; left as it is' out"},
        DecisionCase{"restore_keeps_newer_files", "VORPA -q backup tree t && mkdir r && echo mine > r/notes.txt && touch -d 2037-01-01 r/notes.txt", "restore --keep-newer-files t.pak.bz2 r", 0, {{"r/notes.txt", "mine\n"}}, {}},
        DecisionCase{"restore_replaces_older_files", "VORPA -q backup tree t && mkdir r && echo mine > r/notes.txt && touch -d 2001-01-01 r/notes.txt", "restore --keep-newer-files t.pak.bz2 r", 0, {{"r/notes.txt", "hallo\n"}}, {}},
        DecisionCase{"restore_keeps_a_file_whose_stored_time_is_unknown", kUnknownTimeBackedUp, "restore -v --keep-newer-files t.pak.bz2 r", 0, {{"r/notes.txt", "mine\n"}}, {}, "", "grep -q 'notes.txt: the stored time is unknown; left' out"},
        // Times and modes: compress and uncompress carry the input's (through the codec at -T 1, the engine above).
        DecisionCase{"compress_keeps_mode_and_times", kStampedInput, "compress f", 0, {}, {}, "", "test \"$(stat -c '%a %Y %X' f.bz2)\" = \"600 981173106 981173106\""},
        DecisionCase{"compress_on_one_thread_keeps_mode_and_times", kStampedInput, "-T 1 compress f", 0, {}, {}, "", "test \"$(stat -c '%a %Y %X' f.bz2)\" = \"600 981173106 981173106\""},
        DecisionCase{"uncompress_keeps_mode_and_times", "echo x | bzip2 > u.bz2 && chmod 640 u.bz2 && touch -d '2001-02-03 04:05:06 UTC' u.bz2", "uncompress u.bz2", 0, {{"u", "x\n"}}, {}, "", "test \"$(stat -c '%a %Y' u)\" = \"640 981173106\""},
        DecisionCase{"uncompress_with_output_keeps_mode_and_times", "echo x | bzip2 > u.bz2 && chmod 604 u.bz2 && touch -d '2001-02-03 04:05:06 UTC' u.bz2", "-T 1 uncompress -o v u.bz2", 0, {{"v", "x\n"}}, {}, "", "test \"$(stat -c '%a %Y' v)\" = \"604 981173106\""},
        // -c: standard output only, whatever exists or the name ends in.
        DecisionCase{"compress_to_stdout_creates_nothing", "echo x > f && echo old > f.bz2", "compress -c f", 0, {{"f.bz2", "old\n"}}, {}, "", "bzip2 -dc out | grep -qx x && ! ls -a | grep -q '\\.tmp$'"},
        DecisionCase{"compress_to_stdout_writes_bzip2s_bytes_one_after_another", "echo x > f && echo y > g", "-T 2 compress -c f g", 0, {}, {"f.bz2", "g.bz2"}, "", "cat f g > both && bzip2 -dc out | cmp - both && (bzip2 -9c f; bzip2 -9c g) | cmp - out"},
        DecisionCase{"compress_to_stdout_of_a_bz2_name", "echo x > g.bz2", "compress -c g.bz2", 2, {{"out", ""}}, {}, "already ends in .bz2"},
        DecisionCase{"uncompress_to_stdout_needs_no_ending", "echo x | bzip2 > doc.tbz2", "-T 1 uncompress -c doc.tbz2", 0, {{"out", "x\n"}}, {"doc.", "doc"}},
        DecisionCase{"uncompress_to_stdout_of_no_bzip2_data", "echo text > b.bz2", "uncompress -c b.bz2", 2, {{"out", ""}}, {"b"}, "not bzip2 data"},
        // restore applies the stored last-write and access times; -1 and --no-times leave them.
        DecisionCase{"restore_applies_the_stored_times", "VORPA -q backup tree t", "restore t.pak.bz2 r", 0, {}, {}, "", "test \"$(stat -c '%Y %X' 'r/Unterordner ä/tiefer/data.bin')\" = \"981173106 981173106\" && test $(stat -c %Y r/notes.txt) = 1797962663"},
        DecisionCase{"restore_without_times", "VORPA -q backup tree t", "restore --no-times t.pak.bz2 r", 0, {}, {}, "", "test $(stat -c %Y 'r/Unterordner ä/tiefer/data.bin') -gt 1600000000"},
        // A time the package cannot hold (1960) comes back from the archive's account of the tree.
        DecisionCase{"restore_gives_back_a_time_the_package_cannot_hold", kUnknownTimeBackedUp, "restore t.pak.bz2 s", 0, {{"s/notes.txt", "hallo\n"}}, {}, "", "test $(stat -c %Y s/notes.txt) = -315619200"},
        // -v names each file on standard output, as tar -v does; what it left, as left.
        DecisionCase{"backup_names_each_file_stored", "true", "backup -v tree x", 0, {}, {}, "", "grep -qx 'tree/notes.txt' out && grep -qx 'tree/Unterordner ä/tiefer/data.bin' out"},
        DecisionCase{"restore_names_each_member_written", "VORPA -q backup tree t", "restore -v t.pak.bz2 r", 0, {}, {}, "", "grep -qx 'notes.txt' out && grep -qx 'Unterordner ä/tiefer/empty' out && test $(wc -l < out) = 4"},
        DecisionCase{"restore_members_as_patterns_across_folders", "VORPA -q backup tree t", "restore --wildcards t.pak.bz2 r '*.txt'", 0, {{"r/notes.txt", "hallo\n"}, {"r/Unterordner ä/Grüße.txt", "grüße\n"}}, {"r/Unterordner ä/tiefer"}},
        DecisionCase{"restore_a_pattern_of_a_folder_takes_all_below", "VORPA -q backup tree t", "restore --wildcards t.pak.bz2 r 'Unter*/t?efer'", 0, {{"r/Unterordner ä/tiefer/empty", ""}}, {"r/notes.txt", "r/Unterordner ä/Grüße.txt"}},
        DecisionCase{"restore_without_wildcards_a_member_is_a_path", "VORPA -q backup tree t", "restore t.pak.bz2 r '*.txt'", 2, {}, {"r/notes.txt"}, "*.txt: not found in the archive"},
        DecisionCase{"restore_a_pattern_matching_nothing", "VORPA -q backup tree t", "restore --wildcards t.pak.bz2 r '*.txt' '*.pdf'", 2, {{"r/notes.txt", "hallo\n"}}, {}, "*.pdf: not found in the archive"},
        // The excluded folder is not made from the tree's account either.
        DecisionCase{"restore_excludes_a_folder", "VORPA -q backup tree t", "restore --exclude tiefer t.pak.bz2 r", 0, {{"r/notes.txt", "hallo\n"}, {"r/Unterordner ä/Grüße.txt", "grüße\n"}}, {"r/Unterordner ä/tiefer"}},
        DecisionCase{"restore_excludes_below_a_member", "VORPA -q backup tree t", "restore --exclude '*.bin' t.pak.bz2 r 'Unterordner ä'", 0, {{"r/Unterordner ä/tiefer/empty", ""}}, {"r/Unterordner ä/tiefer/data.bin", "r/notes.txt"}},
        DecisionCase{"restore_a_member_of_excluded_entries_only", "VORPA -q backup tree t", "restore --exclude '*.txt' t.pak.bz2 r notes.txt", 2, {}, {"r/notes.txt"}, "notes.txt: not found in the archive"},
        // The tree's account is stripped alike: the folder keeps its mode.
        DecisionCase{"restore_strips_leading_levels", "chmod 750 'tree/Unterordner ä/tiefer' && VORPA -q backup tree t", "restore --strip-components 1 t.pak.bz2 r", 0, {{"r/Grüße.txt", "grüße\n"}, {"r/tiefer/empty", ""}}, {"r/notes.txt", "r/Unterordner ä"}, "", "test $(stat -c %a r/tiefer) = 750 && test $(stat -c %Y r/tiefer/empty) = 2147483647"},
        // A hard link's first name is stripped with it; a symbolic link's text is its own.
        DecisionCase{"restore_strips_the_links_alike", "ln 'tree/Unterordner ä/Grüße.txt' 'tree/Unterordner ä/tiefer/zweit.txt' && ln -s ../notes.txt 'tree/Unterordner ä/l' && VORPA -q backup tree t", "restore --strip-components 1 t.pak.bz2 r", 0, {{"r/tiefer/zweit.txt", "grüße\n"}}, {}, "", "test $(stat -c %i r/Grüße.txt) = $(stat -c %i r/tiefer/zweit.txt) && test \"$(readlink r/l)\" = ../notes.txt"},
        DecisionCase{"restore_strips_before_the_members_see_the_paths", "VORPA -q backup tree t", "restore --strip-components 1 t.pak.bz2 r tiefer/data.bin", 0, {}, {"r/Grüße.txt", "r/tiefer/empty"}, "", "test $(stat -c %s r/tiefer/data.bin) = 300000"},
        DecisionCase{"restore_strips_more_levels_than_any_entry_has", "VORPA -q backup tree t", "restore --strip-components 3 t.pak.bz2 r", 0, {}, {"r/notes.txt", "r/Unterordner ä", "r/data.bin"}, "", "test -d r"},
        DecisionCase{"restore_overwrites_images_when_asked", "mkdir pics && printf abc > pics/p.png && VORPA -q backup pics t && mkdir r && printf xyz > r/p.png", "restore --overwrite-images -v t.pak.bz2 r", 0, {{"r/p.png", "abc"}}, {}, "", "grep -qx 'p.png' out"},
        DecisionCase{"restore_of_an_uncompressed_package", "VORPA -q backup tree t && bzip2 -d t.pak.bz2", "restore t.pak r", 0, {{"r/notes.txt", "hallo\n"}, {"r/Unterordner ä/tiefer/empty", ""}}, {}, "", "VORPA verify t.pak r | grep -q '^ok: 4 files'"},
        DecisionCase{"list_members_patterns_and_exclusions", "VORPA -q backup tree t", "list --wildcards --exclude '*.bin' t.pak.bz2 '*/tiefer'", 0, {}, {}, "", "grep -q 'tiefer/empty$' out && ! grep -q data.bin out && grep -qx '1 file, 0 bytes' out"},
        DecisionCase{"list_a_member_not_there", "VORPA -q backup tree t", "list t.pak.bz2 notes.txt nothere", 2, {}, {}, "nothere: not found in the archive", "grep -q 'notes.txt$' out && grep -qx '1 file, 6 bytes' out"},
        DecisionCase{"verify_names_an_image_the_restore_left", "mkdir pics && printf abc > pics/p.png && VORPA -q backup pics t && mkdir r && printf xyz > r/p.png && VORPA -q restore t.pak.bz2 r", "verify t.pak.bz2 r", 0, {}, {}, "", "grep -qx 'image of the same size left: p.png' out && grep -qx 'ok: 1 file, 3 bytes, as in r, 1 image of the same size left' out"},
        DecisionCase{"verify_with_overwrite_images_finds_the_difference", "mkdir pics && printf abc > pics/p.png && VORPA -q backup pics t && mkdir r && printf xyz > r/p.png && VORPA -q restore t.pak.bz2 r", "verify --overwrite-images t.pak.bz2 r", 1, {}, {}, "", "grep -qx 'contents differ: p.png' out"},
        DecisionCase{"verify_compares_as_a_stripped_restore_placed", "VORPA -q backup tree t && VORPA -q restore --strip-components 1 t.pak.bz2 r", "verify --strip-components 1 t.pak.bz2 r", 0, {}, {}, "", "grep -qx 'ok: 3 files, 300008 bytes, as in r' out && ! VORPA verify t.pak.bz2 r > /dev/null"},
        DecisionCase{"verify_leaves_out_what_the_restore_excluded", "VORPA -q backup tree t && VORPA -q restore --exclude tiefer t.pak.bz2 r", "verify --exclude tiefer t.pak.bz2 r", 0, {}, {}, "", "grep -qx 'ok: 2 files, 14 bytes, as in r' out"},
        DecisionCase{"restore_names_an_image_it_left", "mkdir pics && printf abc > pics/p.png && VORPA -q backup pics t && mkdir r && printf xyz > r/p.png", "restore -v t.pak.bz2 r", 0, {{"r/p.png", "xyz"}}, {}, "", "grep -qx 'p.png: an image of the same size is there; left' out"},
        DecisionCase{"verify_names_each_file_compared", "VORPA -q backup tree t && echo changed > tree/notes.txt", "verify -v t.pak.bz2 tree", 1, {}, {}, "", "grep -qx 'size differs: notes.txt' out && grep -qx 'Unterordner ä/Grüße.txt' out && grep -qx 'Unterordner ä/tiefer/data.bin' out"},
        DecisionCase{"window_without_a_display_backs_up_all_the_same", "true", "--window backup tree x", 0, {}, {}, "", "test -f x.pak.bz2"},
        // list -l: the three times in local time, "unknown" for -1.
        DecisionCase{"long_listing_in_local_time", "touch -d '1960-01-01 UTC' tree/notes.txt && VORPA -q backup --no-recursion tree t", "list -l t.pak.bz2", 0, {}, {}, "", "TZ=CET-1 VORPA list -l t.pak.bz2 > l && grep -qE '^-[-rwxsStT]{9}  [^ ]+ +6  unknown {14}unknown {14}[0-9-]{10} [0-9:]{8}  notes.txt$' l && VORPA -q backup tree u && TZ=CET-1 VORPA list -l u.pak.bz2 | grep -q '  2001-02-03 05:05:06  2001-02-03 05:05:06  ' && TZ=UTC VORPA list --long u.pak.bz2 | grep -q '2001-02-03 04:05:06'"}),
    [](const auto& param_info) { return std::string(param_info.param.label); });
// clang-format on

}  // namespace
}  // namespace vorpa::test
