// A Unix tree's nodes as the tool reads and restores them: links are
// themselves, never what they lead to, and nothing is made or changed
// outside the target.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/tree_nodes.h"
#include "support/scratch_folder.h"

namespace vorpa::test {
namespace {

using platform::NodeKind;
using platform::NodeStatus;

// Builds small trees in the scratch folder with the standard library and plain POSIX calls, then
// reads or changes them through the platform functions and checks the outcome by the other route.
// Path() names a node for the functions under test, Native() for the direct calls. The functions
// that read or change nodes report 0 or an error number, so a refusal is checked as a value. Those
// that change a tree take a CBeneathFolders built on "target" and names relative to it; a link or
// a file beside that folder shows whether a call got out.
class TreeNodesTest : public ScratchTest {
 protected:
  // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and this method
  // has one. After a failure the case goes on with the status as the call left it.
  NodeStatus Status(const std::string& name) {
    NodeStatus status;
    EXPECT_EQ(platform::ReadNodeStatus(Path(name), status), 0) << name;
    return status;
  }
};

TEST_F(TreeNodesTest, ANodeIsWhatItIsAtItsLastLevel) {
  WriteBytes(Native("file"), "12345");
  // The mode carries the setuid bit, so nMode must hold the bits above 0777 and yet no file type
  // bits. chmod sets it exactly, whatever the umask.
  ASSERT_EQ(::chmod(Native("file").c_str(), 04640), 0);
  // utimensat takes the access time first and the write time second. It runs after the write,
  // which would otherwise set the write time anew.
  const timespec times[2] = {{-86'400, 5}, {1'700'000'000, 123'456'789}};
  ASSERT_EQ(::utimensat(AT_FDCWD, Native("file").c_str(), times, 0), 0);
  std::filesystem::create_hard_link(Native("file"), Native("second"));
  std::filesystem::create_directory(Native("folder"));
  std::filesystem::create_symlink("folder", Native("link"));

  const NodeStatus file = Status("file");
  EXPECT_EQ(file.kind, NodeKind::kFile);
  EXPECT_EQ(file.nMode, 04640U);
  EXPECT_EQ(file.nSize, 5U);
  EXPECT_EQ(file.nLinks, 2U);
  EXPECT_EQ(file.lastWrite.nSeconds, 1'700'000'000);
  EXPECT_EQ(file.lastWrite.nNanoseconds, 123'456'789U);
  EXPECT_EQ(file.lastAccess.nSeconds, -86'400) << "before 1970";
  // Two names of one file share the inode; that is how a hard link can be told from a copy.
  EXPECT_EQ(Status("second").nInode, file.nInode);
  EXPECT_EQ(Status("folder").kind, NodeKind::kFolder);
  EXPECT_EQ(Status("link").kind, NodeKind::kSymbolicLink) << "not the folder it leads to";

  NodeStatus missing;
  EXPECT_EQ(platform::ReadNodeStatus(Path("missing"), missing), ENOENT);
}

TEST_F(TreeNodesTest, ALinksTextComesBackByteForByte) {
  // The second text is 302 bytes long, with a part longer than a usual file name may be; the third
  // holds 0xFF, which no UTF-8 text contains. None of them needs to lead anywhere.
  const std::string texts[] = {"../a", std::string(300, 'x') + "/y",
                               "not\xff"
                               "utf8",
                               "/dangling"};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    // symlink() fails on a name that exists, so the link of the round before has to go. remove()
    // takes the link itself and merely returns false in the first round.
    std::filesystem::remove(Native("link"));
    ASSERT_EQ(::symlink(text.c_str(), Native("link").c_str()), 0);
    std::string read;
    ASSERT_EQ(platform::ReadSymbolicLinkText(Path("link"), read), 0);
    EXPECT_EQ(read, text);
  }
  std::string read;
  EXPECT_NE(platform::ReadSymbolicLinkText(Path("missing"), read), 0);
}

TEST_F(TreeNodesTest, OwnersAreNamedBothWays) {
  EXPECT_EQ(platform::OwnerNameOf(0), "root");
  EXPECT_EQ(platform::GroupNameOf(0), "root");
  EXPECT_EQ(platform::OwnerNamed("root"), 0U);
  EXPECT_EQ(platform::GroupNamed("root"), 0U);
  // An id without an account gives an empty name. An unknown name gives no value at all, as 0
  // would mean root.
  EXPECT_EQ(platform::OwnerNameOf(4'000'000'000U), "");
  EXPECT_EQ(platform::OwnerNamed("no-such-user-here"), std::nullopt);
}

TEST_F(TreeNodesTest, LinksAreMadeBeneathTheTargetAndNowhereElse) {
  std::filesystem::create_directories(Native("target/sub"));
  std::filesystem::create_directory(Native("outside"));
  // A link inside the target that leads out of it: the way out that the refusals below try.
  std::filesystem::create_directory_symlink(Native("outside"), Native("target/away"));
  WriteBytes(Native("target/sub/file"), "contents");
  platform::CBeneathFolders folders(Path("target"));

  // Only the place of the link is confined. Its text is stored as given, even where it points out
  // of the target.
  EXPECT_EQ(platform::MakeSymbolicLinkBeneath(folders, u"sub/link", "../../outside/x"), 0);
  EXPECT_EQ(std::filesystem::read_symlink(Native("target/sub/link")), "../../outside/x");
  EXPECT_EQ(platform::MakeSymbolicLinkBeneath(folders, u"sub/link", "other"), EEXIST);
  // The new name comes first, the existing file second.
  EXPECT_EQ(platform::MakeHardLinkBeneath(folders, u"second", u"sub/file"), 0);
  EXPECT_EQ(std::filesystem::hard_link_count(Native("target/second")), 2U);
  // A hard link of the symbolic link is a second name for the link itself.
  EXPECT_EQ(platform::MakeHardLinkBeneath(folders, u"link2", u"sub/link"), 0);
  EXPECT_TRUE(std::filesystem::is_symlink(Native("target/link2")));

  EXPECT_NE(platform::MakeSymbolicLinkBeneath(folders, u"away/x", "y"), 0);
  EXPECT_NE(platform::MakeHardLinkBeneath(folders, u"away/y", u"sub/file"), 0);
  // Shortened as mere text, the path would be sub/file, which exists. It still has to fail,
  // because it passes through the link "away".
  EXPECT_NE(platform::MakeHardLinkBeneath(folders, u"z", u"away/../sub/file"), 0);
  EXPECT_TRUE(std::filesystem::is_empty(Native("outside")));
}

TEST_F(TreeNodesTest, AttributesAreSetOnTheNodeItselfInAnOrderThatKeepsSetuid) {
  std::filesystem::create_directory(Native("target"));
  WriteBytes(Native("target/tool"), "#!/bin/sh\n");
  WriteBytes(Native("secret"), "outside");
  ASSERT_EQ(::chmod(Native("secret").c_str(), 0600), 0);
  std::filesystem::create_symlink(Native("secret"), Native("target/link"));
  platform::CBeneathFolders folders(Path("target"));

  platform::NodeAttributes attributes;
  // Linux clears the setuid bit of an executable file when its owner changes. A mode set before
  // the owner would end as 0755.
  attributes.mode = 04755;
  // One second before 1970 plus 0.75 s, that is a quarter of a second before it: the nanoseconds
  // count forward even from negative seconds.
  attributes.times.lastWrite = platform::FileTime{-1, 750'000'000};
  // Giving a file to another owner takes root, so the order of owner and mode is put to the test
  // only there.
  if (::geteuid() == 0) {
    attributes.owner = 1234;
    attributes.group = 5678;
  }
  ASSERT_EQ(platform::SetNodeAttributesBeneath(folders, u"tool", attributes), 0);
  struct stat tool {};
  ASSERT_EQ(::stat(Native("target/tool").c_str(), &tool), 0);
  EXPECT_EQ(tool.st_mode & 07777, 04755U) << "the owner was given first";
  EXPECT_EQ(tool.st_mtim.tv_sec, -1);
  EXPECT_EQ(tool.st_mtim.tv_nsec, 750'000'000);
  if (::geteuid() == 0) {
    EXPECT_EQ(tool.st_uid, 1234U);
    EXPECT_EQ(tool.st_gid, 5678U);
  }

  // On a link, the mode is refused and the times are the link's.
  platform::NodeAttributes onLink;
  onLink.mode = 0644;
  EXPECT_NE(platform::SetNodeAttributesBeneath(folders, u"link", onLink), 0);
  // Without the mode the same attributes must go through, so the refusal above was due to the mode
  // alone.
  onLink.mode.reset();
  onLink.times.lastWrite = platform::FileTime{86'400, 0};
  EXPECT_EQ(platform::SetNodeAttributesBeneath(folders, u"link", onLink), 0);
  struct stat link {
  }, secret{};
  // lstat reads the link, stat the file it leads to; the two must now differ in their write time.
  ASSERT_EQ(::lstat(Native("target/link").c_str(), &link), 0);
  ASSERT_EQ(::stat(Native("secret").c_str(), &secret), 0);
  EXPECT_EQ(link.st_mtim.tv_sec, 86'400);
  EXPECT_NE(secret.st_mtim.tv_sec, 86'400);
  EXPECT_EQ(secret.st_mode & 07777, 0600U);
}

}  // namespace
}  // namespace vorpa::test
