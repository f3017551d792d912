/*
 * Builds a sample tree and compares two such trees node by node through lstat, so links are judged
 * themselves and not their targets. Building goes from content to links, owner, modes and finally
 * times, because earlier steps would disturb later ones. Failures are recorded as non-fatal
 * expectations, so one run reports every difference it reaches.
 */
#include "support/posix/unix_tree.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "support/scratch_folder.h"

namespace vorpa::test {
namespace {

namespace fs = std::filesystem;

// Directory iteration has no fixed order, so the relative paths are sorted to make two trees
// comparable. Links to folders are listed but not entered.
std::vector<fs::path> NodesBelow(const fs::path& root) {
  std::vector<fs::path> nodes;
  for (const auto& item : fs::recursive_directory_iterator(root)) {
    nodes.push_back(item.path().lexically_relative(root));
  }
  std::sort(nodes.begin(), nodes.end());
  return nodes;
}

}  // namespace

struct stat LinkStatus(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
  return status;
}

void SetTimes(const fs::path& path, timespec modified) {
  const timespec times[2] = {{1'600'000'000, 0}, modified};
  // Without AT_SYMLINK_NOFOLLOW the dangling link would fail and other links would stamp their
  // targets.
  EXPECT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

void MakeSampleUnixTree(const fs::path& root) {
  fs::create_directories(root / "private" / "keys");
  fs::create_directories(root / "empty");
  fs::create_directories(root / "readonly");
  WriteBytes(root / "private" / "keys" / "id", "secret");
  WriteBytes(root / "script.sh", "#!/bin/sh\n");
  WriteBytes(root / "setuid", "tool");
  WriteBytes(root / "readonly" / "inside", "kept");
  WriteBytes(root / "shared", "one file, two names");
  fs::create_hard_link(root / "shared", root / "private" / "second name");
  fs::create_symlink("../script.sh", root / "private" / "relative");
  fs::create_symlink("/etc/hostname", root / "absolute");
  fs::create_symlink("no such file", root / "dangling");
  fs::create_symlink("private", root / "to a folder");
  // Only root may give a file to another owner.
  if (::geteuid() == 0) {
    EXPECT_EQ(::lchown((root / "private" / "keys" / "id").c_str(), kSampleOwner, kSampleOwner), 0);
  }
  const std::map<std::string, mode_t> modes = {
      {"private", 0700},   {"private/keys", 0750},    {"private/keys/id", 0600},
      {"script.sh", 0755}, {"setuid", 04755},         {"readonly", 0500},
      {"empty", 02775},    {"readonly/inside", 0640},
  };
  // Comes after the files are written: mode 0500 on "readonly" would keep an ordinary user from
  // creating "inside". chmod also ignores the umask.
  for (const auto& [path, mode] : modes) EXPECT_EQ(::chmod((root / path).c_str(), mode), 0);
  // One day before 1970 plus the nanoseconds: 1969-12-31 00:00:00.999999999 UTC.
  SetTimes(root / "private" / "keys" / "id", {-86'400, 999'999'999});
  SetTimes(root / "dangling", {1'000'000'000, 5});
  // Folders come last, since creating an entry in a folder changes its last-write time.
  for (const char* folder : {"private/keys", "private", "empty", "readonly"}) {
    SetTimes(root / folder, {1'234'567'890, 123'456'789});
  }
}

void ExpectSameUnixTree(const fs::path& from, const fs::path& to, bool bOwners) {
  EXPECT_EQ(NodesBelow(from), NodesBelow(to));
  for (const fs::path& node : NodesBelow(from)) {
    SCOPED_TRACE(node.string());
    const struct stat was = LinkStatus(from / node);
    const struct stat now = LinkStatus(to / node);
    EXPECT_EQ(now.st_mode, was.st_mode) << "type and mode";
    if (S_ISLNK(was.st_mode)) {
      EXPECT_EQ(fs::read_symlink(to / node), fs::read_symlink(from / node));
    }
    EXPECT_EQ(now.st_mtim.tv_sec, was.st_mtim.tv_sec);
    EXPECT_EQ(now.st_mtim.tv_nsec, was.st_mtim.tv_nsec);
    if (bOwners) {
      EXPECT_EQ(now.st_uid, was.st_uid);
      EXPECT_EQ(now.st_gid, was.st_gid);
    }
  }
  // Inode numbers differ between trees, so the check is that both names share one within `to`.
  // These names exist only in the sample tree.
  EXPECT_EQ(LinkStatus(to / "shared").st_ino, LinkStatus(to / "private" / "second name").st_ino);
}

}  // namespace vorpa::test
