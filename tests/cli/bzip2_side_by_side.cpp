/*
 * Runs a case's shell text twice, with bzip2 in `theirs` and with vorpa in `ours`, then reports
 * differences in exit status, standard output and the entries left. SetUp must make both folders
 * and the links first, since each run changes into its folder. Captured output goes to files
 * beside the folders, where Listing does not look. Standard error is not compared, only shown when
 * the statuses differ.
 */
#include "cli/bzip2_side_by_side.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <map>

namespace vorpa::test {
namespace {

namespace fs = std::filesystem;

std::string Replaced(std::string text, const std::string& token, const std::string& with) {
  // The search resumes after the inserted text, so a replacement that itself contains the token is
  // not expanded again.
  for (std::size_t at = text.find(token); at != std::string::npos;
       at = text.find(token, at + with.size())) {
    text.replace(at, token.size(), with);
  }
  return text;
}

// Every entry below `folder`: kind, mode and time, and a file's bytes.
std::map<std::string, std::string> Listing(const fs::path& folder) {
  std::map<std::string, std::string> listing;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    struct stat status {};
    // lstat describes a link itself, so its target's mode and time do not stand in for its own.
    EXPECT_EQ(::lstat(entry.path().c_str(), &status), 0) << entry.path();
    // Whole seconds only: a root-owned file of mode 0644 from the setup starts "33188 0:0
    // 981173106".
    std::string text = std::to_string(status.st_mode) + " " + std::to_string(status.st_uid) + ":" +
                       std::to_string(status.st_gid) + " " + std::to_string(status.st_mtime);
    // Appended piece by piece: "text" + a temporary string trips GCC 12's
    // -Wrestrict false positive at -O3.
    if (S_ISREG(status.st_mode)) text.append(" ").append(ReadBytes(entry.path()));
    if (S_ISLNK(status.st_mode))
      text.append(" -> ").append(fs::read_symlink(entry.path()).string());
    // Keys are relative to the folder, so ours/a and theirs/a both become "a" and can be matched.
    listing[fs::relative(entry.path(), folder).string()] = text;
  }
  return listing;
}

}  // namespace

void SideBySideTest::SetUp() {
  ScratchTest::SetUp();
  fs::create_directories(Native("ours"));
  fs::create_directories(Native("theirs"));
  fs::create_directories(Native("links"));
  // The links an installation makes, which select by their name.
  for (const char* name : {"vbzip2", "vbunzip2", "vbzcat"}) {
    fs::create_symlink(VORPA_TOOL, Native("links") / name);
  }
}

void SideBySideTest::ExpectSameAsBzip2(const SideBySideCase& c) {
  if (Shell("command -v bzip2 >/dev/null") != 0) GTEST_SKIP() << "no bzip2";
  const std::string links = Native("links").string() + "/";
  struct Side {
    const char* folder;
    std::string z, unz, cat;
  };
  // bzip2 must stay first: the `i == 0` choices and the order of `statuses` rely on it.
  const Side sides[] = {{"theirs", "bzip2", "bunzip2", "bzcat"},
                        {"ours", links + "vbzip2", links + "vbunzip2", links + "vbzcat"}};
  int statuses[2] = {};
  for (int i = 0; i < 2; ++i) {
    const Side& side = sides[i];
    const std::string folder = Native(side.folder).string();
    // An old, fixed time exposes an output that got the time of the run instead of its input's; -h
    // dates links themselves.
    const std::string setup =
        std::string(c.setup) + " && find . -exec touch -h -d '2001-02-03 04:05:06 UTC' {} +";
    ASSERT_EQ(Shell("cd '" + folder + "' && (" + setup + ")"), 0) << c.setup;
    std::string command = Replaced(c.command, "{unz}", "'" + side.unz + "'");
    command = Replaced(command, "{cat}", "'" + side.cat + "'");
    // The plain name: vorpa itself, which takes bzip2's command line when no
    // command word comes first.
    command = Replaced(command, "{z}", i == 0 ? side.z : std::string("'") + VORPA_TOOL + "'");
    // Threads: vorpa's own option, which bzip2 does not take.
    command = Replaced(command, "{T1}", i == 0 ? "" : "-T 1");
    command = Replaced(command, "{Tall}", i == 0 ? "" : "-T 0");
    // The parentheses make the redirections cover a whole list such as `{z} d; {z} -f d`.
    const int status = Shell("cd '" + folder + "' && (" + command + ") >'" + folder +
                             ".stdout' 2>'" + folder + ".stderr'");
    statuses[i] = status;
  }
  EXPECT_EQ(statuses[1], statuses[0]) << "vorpa said: " << ReadBytes(Native("ours.stderr"))
                                      << "bzip2 said: " << ReadBytes(Native("theirs.stderr"));
  EXPECT_TRUE(ReadBytes(Native("ours.stdout")) == ReadBytes(Native("theirs.stdout")))
      << "standard output differs";
  const auto theirs = Listing(Native("theirs"));
  const auto ours = Listing(Native("ours"));
  for (const auto& [name, text] : theirs) {
    const auto found = ours.find(name);
    if (found == ours.end()) {
      ADD_FAILURE() << name << " is missing";
    } else if (found->second != text) {
      ADD_FAILURE() << name << " differs (" << found->second.substr(0, 40) << " / "
                    << text.substr(0, 40) << ")";
    }
  }
  // The other direction catches leftovers, such as an input that bzip2 removed and vorpa kept.
  for (const auto& [name, text] : ours) {
    if (!theirs.contains(name)) ADD_FAILURE() << name << " is left by vorpa alone";
  }
}

}  // namespace vorpa::test
