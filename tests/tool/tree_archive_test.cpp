// A Unix tree through the tool's backup, restore and verify: what the
// package cannot hold (modes, owners, exact times, hard links, symbolic
// links, folders) comes back from the archive's account of the tree, as
// root and as another user, and an account that does not read whole
// restores nothing.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/gcc_restrict.h"
#include "support/os_helpers.h"
#include "support/posix/unix_tree.h"
#include "support/scratch_folder.h"

// Closed by VORPA_END_IGNORING_GCC_RESTRICT after the last namespace; code added to this file
// belongs between the two.
VORPA_BEGIN_IGNORING_GCC_RESTRICT

namespace vorpa::test {
namespace {

namespace fs = std::filesystem;

// Must be the same number as the 1234 spelled out in the setpriv command below, because the files
// that command restores are expected to belong to this user.
constexpr uid_t kOtherUser = kSampleOwner;

// The tests drive the built tool through a shell, as a user would, and judge it by its exit
// status, its output and the tree it leaves on disk.
class TreeArchiveTest : public ScratchTest {
 protected:
  // Standard output goes to "said" and standard error to "told". Each run overwrites both, so a
  // test must read them before it calls Tool again.
  int Tool(const std::string& arguments) {
    return Shell("'" + std::string(VORPA_TOOL) + "' -q " + arguments + " >" + Quoted("said") +
                 " 2>" + Quoted("told"));
  }
  // The single quotes keep the shell from splitting or expanding the path.
  std::string Quoted(const std::string& name) { return "'" + Native(name).string() + "'"; }
  std::string Told() { return ReadBytes(Native("told")); }

  void MakeTree() { MakeSampleUnixTree(Native("tree")); }
  void ExpectSameTree(const std::string& from, const std::string& to, bool bOwners) {
    // Owners are compared only on request: giving a file to another user takes root, so the
    // callers pass whether the test runs as root.
    ExpectSameUnixTree(Native(from), Native(to), bOwners);
  }
};

TEST_F(TreeArchiveTest, ATreeComesBackAsItWasAndVerifiesOnBothSides) {
  MakeTree();
  ASSERT_EQ(Tool("backup " + Quoted("tree") + " " + Quoted("day")), 0) << Told();
  EXPECT_EQ(Tool("verify " + Quoted("day.pak.bz2") + " " + Quoted("tree")), 0) << Told();
  ASSERT_EQ(Tool("list -l " + Quoted("day.pak.bz2")), 0) << Told();
  const std::string listing = ReadBytes(Native("said"));
  // Each string stands for something the package alone cannot hold: the setuid bit (s in the
  // owner's place), the setgid bit (s in the group's place), a symbolic link with its target, and
  // a folder with nothing in it.
  for (const char* shown :
       {"-rwsr-xr-x  ", "drwxrwsr-x  ", "  absolute -> /etc/hostname\n", "  empty/\n"}) {
    EXPECT_NE(listing.find(shown), std::string::npos) << shown << "\n" << listing;
  }
  ASSERT_EQ(Tool("restore " + Quoted("day.pak.bz2") + " " + Quoted("out")), 0) << Told();
  ExpectSameTree("tree", "out", ::geteuid() == 0);
  EXPECT_EQ(Tool("verify " + Quoted("day.pak.bz2") + " " + Quoted("out")), 0) << Told();

  // A restore over the tree gives back what changed since.
  ASSERT_EQ(::chmod(Native("out/private/keys/id").c_str(), 0644), 0);
  fs::remove(Native("out/private/relative"));
  fs::create_symlink("/etc/shadow", Native("out/private/relative"));
  // Status 1 says that the archive reads well and the tree differs from it; an account that cannot
  // be read gives 2, as the last test shows.
  EXPECT_EQ(Tool("verify " + Quoted("day.pak.bz2") + " " + Quoted("out")), 1);
  ASSERT_EQ(Tool("restore " + Quoted("day.pak.bz2") + " " + Quoted("out")), 0) << Told();
  ExpectSameTree("tree", "out", ::geteuid() == 0);
}

TEST_F(TreeArchiveTest, AnotherUserGetsTheModesLessTheUmaskAndSetuidAndKeepsTheOwners) {
  if (::geteuid() != 0) GTEST_SKIP() << "becoming another user needs root";
  MakeTree();
  ASSERT_EQ(Tool("backup " + Quoted("tree") + " " + Quoted("day")), 0) << Told();
  fs::create_directory(Native("theirs"));
  // The other user must own the target folder to make files in it, and must be able to read the
  // package that root wrote, hence the chmod on the next line.
  ASSERT_EQ(::chown(Native("theirs").c_str(), kOtherUser, kOtherUser), 0);
  ASSERT_EQ(::chmod(Native("day.pak.bz2").c_str(), 0644), 0);
  // The command leaves for "/" first because the other user may have no access to the current
  // folder. The umask is set inside the inner shell, after the change of user, so that the tool
  // inherits it.
  ASSERT_EQ(
      Shell("cd / && setpriv --reuid=1234 --regid=1234 --clear-groups sh -c \"umask 027 && '" +
            std::string(VORPA_TOOL) + "' -q restore " + Quoted("day.pak.bz2") + " " +
            Quoted("theirs") + "\""),
      0);
  // A mode of 04755 first loses setuid and then the umask's bits: 0755 less 027 is 0750. A mode
  // such as 0600 has none of these bits and comes through whole.
  const struct {
    const char* path;
    mode_t mode;
  } expected[] = {{"setuid", 0750}, {"script.sh", 0750}, {"private/keys/id", 0600},
                  {"empty", 0750},  {"readonly", 0500},  {"private", 0700}};
  for (const auto& each : expected) {
    SCOPED_TRACE(each.path);
    const struct stat status = LinkStatus(Native("theirs") / each.path);
    // The mask 07777 keeps setuid, setgid and sticky in the comparison, so a setuid bit that
    // survived would show as 04750 against 0750.
    EXPECT_EQ(status.st_mode & 07777, each.mode);
    EXPECT_EQ(status.st_uid, kOtherUser);
  }
  EXPECT_EQ(fs::read_symlink(Native("theirs/absolute")), "/etc/hostname");
}

// The package followed by `account` as a bzip2 stream of its own.
std::string WithAccount(const std::string& archiveText, const std::string& account) {
  // Cuts at the first account header and puts `account` in place of the rest. A text without that
  // header comes back unchanged, and `account` is then not added.
  const std::size_t start = archiveText.find("#vorpa-supplement 1\n");
  return start == std::string::npos ? archiveText : archiveText.substr(0, start) + account;
}

TEST_F(TreeArchiveTest, AnAccountThatDoesNotReadWholeRestoresNothingAndBytesOfNoneAreLeft) {
  MakeTree();
  ASSERT_EQ(Tool("backup " + Quoted("tree") + " " + Quoted("day")), 0) << Told();
  ASSERT_EQ(Shell("bzip2 -dc " + Quoted("day.pak.bz2") + " > " + Quoted("day.text")), 0);
  const std::string text = ReadBytes(Native("day.text"));
  // The first two begin with the account header, so they are read as an account and refused, one
  // for a line it cannot take and one for the missing "#end". The third has no header, so it is
  // passed over and the restore succeeds.
  const struct {
    const char* name;
    std::string account;
    int status;
  } cases[] = {
      {"a line of no node", "#vorpa-supplement 1\nx type=fifo\n#end\n", 2},
      {"cut before its end", "#vorpa-supplement 1\n", 2},
      {"bytes of no account", "trailing bytes the library passes over too\n", 0},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    const std::string package = WithAccount(text, "");
    WriteBytes(Native("package"), package);
    WriteBytes(Native("account"), each.account);
    // Compressed in two runs and joined with >>, so that the account is a bzip2 stream of its own
    // behind the package's.
    ASSERT_EQ(Shell("bzip2 -9c " + Quoted("package") + " > " + Quoted("spoilt.pak.bz2") +
                    " && bzip2 -9c " + Quoted("account") + " >> " + Quoted("spoilt.pak.bz2")),
              0);
    // Without this, a folder left by an earlier case would hide whether this restore made one.
    fs::remove_all(Native("r"));
    EXPECT_EQ(Tool("restore " + Quoted("spoilt.pak.bz2") + " " + Quoted("r")), each.status)
        << Told();
    EXPECT_EQ(fs::exists(Native("r")), each.status == 0);
    EXPECT_EQ(Tool("verify " + Quoted("spoilt.pak.bz2")), each.status) << Told();
  }
}

}  // namespace
}  // namespace vorpa::test

// Stands outside the namespaces, as its opening counterpart does.
VORPA_END_IGNORING_GCC_RESTRICT
