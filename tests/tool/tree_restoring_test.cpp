// A Unix tree surveyed into its supplement and given back from it: what the
// package cannot hold comes back as it was, and nothing is followed out of
// the target.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/posix/unix_tree.h"
#include "support/scratch_folder.h"
#include "tool/tree_comparison.h"
#include "tool/tree_restoring.h"
#include "tool/tree_survey.h"

namespace vorpa::test {
namespace {

namespace fs = std::filesystem;
using tool::NodeRecord;
using tool::NodeType;

// Below `root`, in walk order (a folder before what it holds): the entry
// path ("sub\\name") of each node.
std::vector<fs::path> Walk(const fs::path& root) {
  std::vector<fs::path> nodes;
  // The iterator does not descend into symbolic links to folders by default, so a link is listed
  // as a node and what it points to is not.
  for (auto it = fs::recursive_directory_iterator(root); it != fs::end(it); ++it) {
    nodes.push_back(it->path());
  }
  // The iterator gives no fixed order. Sorted, a folder comes before what it holds, and the first
  // name of a hard-linked file is the same on every run: "file" comes before "folder/second".
  std::sort(nodes.begin(), nodes.end());
  return nodes;
}

std::u16string EntryPath(const fs::path& root, const fs::path& node) {
  std::string relative = node.lexically_relative(root).string();
  std::replace(relative.begin(), relative.end(), '/', '\\');
  return U16(relative);
}

// The supplement of `root`, as a backup writes it.
std::string Survey(const fs::path& root) {
  // Header, then the lines in the order the survey hands them over, then the trailer: the whole
  // text that Records reads back.
  std::string text(tool::kSupplementHeader);
  tool::CTreeSurvey survey([&](const std::string& line) { text += line; });
  for (const fs::path& node : Walk(root)) {
    platform::NodeStatus status;
    const std::u16string path = U16(node.string());
    EXPECT_EQ(platform::ReadNodeStatus(path, status), 0);
    const std::u16string entry = EntryPath(root, node);
    // What is neither file nor folder is taken for a symbolic link, so a tree given to this helper
    // may hold only these three kinds; for another kind, reading the link text fails the test.
    if (status.kind == platform::NodeKind::kFile) {
      // Each name of a hard-linked file arrives here as a plain file; it is the survey that
      // recognises a second name from the status and records it as a hard link.
      EXPECT_TRUE(survey.AddFile(entry, status));
    } else if (status.kind == platform::NodeKind::kFolder) {
      EXPECT_TRUE(survey.AddFolder(entry, status));
    } else {
      std::string link;
      EXPECT_EQ(platform::ReadSymbolicLinkText(path, link), 0);
      EXPECT_TRUE(survey.AddSymbolicLink(entry, status, link));
    }
  }
  return text + std::string(tool::kSupplementTrailer);
}

std::vector<NodeRecord> Records(const std::string& text) {
  std::vector<NodeRecord> records;
  tool::CSupplementReader reader([&](NodeRecord&& record) { records.push_back(record); });
  // Finish runs only when Feed succeeded. A failure is reported without stopping, and the caller
  // gets the records read up to then.
  EXPECT_TRUE(reader.Feed(text) && reader.Finish()) << reader.Error();
  return records;
}

// As a restore does once the package's files are in place.
std::vector<int> Restore(const std::vector<NodeRecord>& records, const fs::path& target,
                         const tool::TreeRestorePolicy& policy) {
  // Declared before the restorer that works through it, so it is destroyed after it.
  platform::CBeneathFolders folders(U16(target.string()));
  tool::CTreeRestorer restorer(folders, policy);
  std::vector<int> errors;
  for (const NodeRecord& record : records) {
    // Each record adds one result, 0 for success, in the records' order. That order matters: a
    // hard link can be made only once its first name is in place.
    switch (record.type) {
      case NodeType::kFile: errors.push_back(restorer.ApplyToFile(record)); break;
      case NodeType::kHardLink: errors.push_back(restorer.MakeHardLink(record)); break;
      case NodeType::kSymbolicLink: errors.push_back(restorer.MakeSymbolicLink(record)); break;
      case NodeType::kFolder: errors.push_back(restorer.MakeFolder(record)); break;
    }
  }
  // Folders are finished last, because every name made inside a folder moves its modification
  // time, and a read-only mode set early would keep later names out. Only failures are added here,
  // so a clean finish leaves one result per record.
  for (const auto& failure : restorer.FinishFolders()) errors.push_back(failure.nOsError);
  return errors;
}

// What the package itself gives back: the files' bytes, under folders it
// makes as it needs them.
void CopyFilesOnly(const fs::path& from, const fs::path& to) {
  for (const fs::path& node : Walk(from)) {
    // symlink_status looks at the link itself, so a link to a regular file is skipped, not copied
    // as a file. Links and empty folders are thus missing from the copy, and hard-linked names
    // become separate files; the supplement has to put all of that right.
    if (!fs::is_regular_file(fs::symlink_status(node))) continue;
    const fs::path copy = to / node.lexically_relative(from);
    fs::create_directories(copy.parent_path());
    // Throws when the copy already exists, so a target can be filled only once.
    fs::copy_file(node, copy);
  }
}

class TreeRestoringTest : public ScratchTest {
 protected:
  // Restores the supplement `text` over a copy of `source`'s files.
  fs::path RestoreCopy(const fs::path& source, const std::string& text) {
    const fs::path target = Native("target");
    fs::create_directory(target);
    CopyFilesOnly(source, target);
    tool::TreeRestorePolicy policy;
    // Only root may give files to other owners; anyone else would get an error for each record.
    policy.bOwners = ::geteuid() == 0;
    // Asks for the recorded modes without the umask, so that the result can be compared with the
    // source bit for bit.
    policy.bExactModes = true;
    for (int error : Restore(Records(text), target, policy)) EXPECT_EQ(error, 0);
    return target;
  }
};

TEST_F(TreeRestoringTest, ATreeComesBackWithWhatThePackageCannotHold) {
  const fs::path source = Native("source");
  MakeSampleUnixTree(source);
  const fs::path target = RestoreCopy(source, Survey(source));

  ExpectSameUnixTree(source, target, ::geteuid() == 0);
}

TEST_F(TreeRestoringTest, AComparisonNamesWhatChangedSinceTheRestore) {
  const fs::path source = Native("source");
  fs::create_directories(source / "folder");
  WriteBytes(source / "file", "contents");
  fs::create_hard_link(source / "file", source / "folder" / "second");
  fs::create_symlink("file", source / "link");
  const std::string text = Survey(source);
  const std::vector<NodeRecord> records = Records(text);
  const fs::path target = RestoreCopy(source, text);
  platform::CBeneathFolders folder(U16(target.string()));
  // Gives the difference bits of the one record with this path. A path without a record fails the
  // test, since the 0 returned after it would otherwise pass for "no difference".
  const auto Differences = [&](const std::string& path) {
    for (const NodeRecord& record : records) {
      if (record.strPath == path) return tool::CompareNode(record, folder).nDifferences;
    }
    ADD_FAILURE() << path << " has no record";
    return std::uint32_t{0};
  };
  // Nothing may differ before the spoiling starts, or the rows below would report more than their
  // own change.
  for (const NodeRecord& record : records) EXPECT_EQ(Differences(record.strPath), 0U);

  // The rows run in order on one target and nothing is undone between them, so a row may spoil
  // only what later rows do not rely on. The file itself is therefore removed last.
  const struct {
    const char* name;
    std::function<void()> spoil;
    const char* path;
    std::uint32_t difference;
  } cases[] = {
      {"a mode", [&] { fs::permissions(target / "file", fs::perms::owner_all); }, "file",
       tool::kNodeMode},
      {"a time",
       [&] {
         SetTimes(target / "folder", {5, 5});
       },
       "folder", tool::kNodeModified},
      {"a link's target",
       [&] {
         // The new link gets the old one's modification time back; otherwise the time would differ
         // as well and the exact comparison below would fail.
         fs::remove(target / "link");
         fs::create_symlink("elsewhere", target / "link");
         SetTimes(target / "link", LinkStatus(source / "link").st_mtim);
       },
       "link", tool::kNodeLinkTarget},
      {"a hard link broken",
       [&] {
         // The same bytes under the same name, but in a file of its own: only the lost link can
         // tell it from the original.
         fs::remove(target / "folder" / "second");
         WriteBytes(target / "folder" / "second", "contents");
       },
       "folder/second", tool::kNodeNotLinked},
      {"a type",
       [&] {
         // With a folder where the link was, the type is the only difference expected, although
         // the times differ too.
         fs::remove(target / "link");
         fs::create_directory(target / "link");
       },
       "link", tool::kNodeType},
      {"a node gone", [&] { fs::remove(target / "file"); }, "file", tool::kNodeMissing},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    each.spoil();
    // Compared for equality, not for a bit being set, so a difference reported beside the intended
    // one fails the row.
    EXPECT_EQ(Differences(each.path), each.difference);
  }
}

TEST_F(TreeRestoringTest, ModesAndOwnersFollowWhoRestores) {
  NodeRecord file;
  file.nMode = 06755;
  file.modified = {1, 2};
  NodeRecord link = file;
  // Keeps the mode 06755 from `file`, to show that a mode recorded for a link is not applied.
  link.type = NodeType::kSymbolicLink;
  // The policy's values are, in order: owners, exact modes, umask, times. With exact modes 06755
  // stays whole whatever the umask; without them setuid and setgid go first and then the umask's
  // bits, so 0755 less 027 gives 0750.
  const struct {
    const char* name;
    tool::TreeRestorePolicy policy;
    // A reference, so `file` and `link` must outlive the table.
    const NodeRecord& record;
    std::optional<std::uint32_t> mode;
    bool bOwner;
    bool bTimes;
  } cases[] = {
      {"as root", {true, true, 022, true}, file, 06755, true, true},
      {"as a user", {false, false, 027, true}, file, 0750, false, true},
      {"--no-same-owner as root", {false, true, 022, true}, file, 06755, false, true},
      {"--no-times", {true, true, 022, false}, file, 06755, true, false},
      {"a link has no mode", {true, true, 022, true}, link, std::nullopt, true, true},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    const platform::NodeAttributes attributes = tool::AttributesFor(each.record, each.policy, 7, 8);
    EXPECT_EQ(attributes.mode, each.mode);
    // Only the presence of owner and group is checked, and the two must come or stay away
    // together.
    EXPECT_EQ(attributes.owner.has_value(), each.bOwner);
    EXPECT_EQ(attributes.group.has_value(), each.bOwner);
    EXPECT_EQ(attributes.times.lastWrite.has_value(), each.bTimes);
  }
}

// Each of the five records meets a different obstacle. Three have a path that runs through "away",
// a link to a folder outside; "folder" asks for a link where a real folder stands; "file link"
// describes a file where a link to the victim stands. All five must fail.
TEST_F(TreeRestoringTest, NothingIsMadeOrChangedThroughALinkInTheTarget) {
  const fs::path target = Native("target");
  fs::create_directories(target / "folder");
  fs::create_directory(Native("outside"));
  WriteBytes(Native("outside/victim"), "theirs");
  ASSERT_EQ(::chmod(Native("outside/victim").c_str(), 0600), 0);
  fs::create_directory_symlink(Native("outside"), target / "away");
  fs::create_symlink(Native("outside/victim"), target / "file link");

  // The mode 0777 is far from the victim's 0600, so a change made through a link would show. The
  // closing line feed ends each record to which this text is added.
  const std::string attributes =
      " mode=0777 uid=0 gid=0 uname= gname= mtime=1.000000000 atime=1.000000000\n";
  // Spaces separate the fields of a line, so the one in "file link" is written as \040, its octal
  // code.
  const std::string text = std::string(tool::kSupplementHeader) + "away/victim type=file" +
                           attributes + "away/new type=symlink link=x" + attributes +
                           "away/folder type=dir" + attributes + "folder type=symlink link=/etc" +
                           attributes + "file\\040link type=file" + attributes +
                           std::string(tool::kSupplementTrailer);
  tool::TreeRestorePolicy policy;
  policy.bExactModes = true;
  const std::vector<int> errors = Restore(Records(text), target, policy);
  // Five records, five results: had finishing the folders failed as well, there would be more.
  ASSERT_EQ(errors.size(), 5U);
  for (int error : errors) EXPECT_NE(error, 0);
  EXPECT_EQ(LinkStatus(Native("outside/victim")).st_mode & 07777, 0600U);
  EXPECT_EQ(fs::directory_iterator(Native("outside")) == fs::directory_iterator(), false);
  EXPECT_FALSE(fs::exists(Native("outside/new")));
  EXPECT_FALSE(fs::exists(Native("outside/folder")));
  // symlink_status does not follow links, so a link to a folder put in this place would not pass
  // for the folder.
  EXPECT_TRUE(fs::is_directory(fs::symlink_status(target / "folder"))) << "not replaced by a link";
}

// The two functions are inverses where both forms exist: backslashes and UTF-16 on the entry's
// side, slashes and UTF-8 on the supplement's. What has no exact counterpart gives none, so two
// names can never fall together.
TEST(TreeSurveyPathTest, EntryPathsAndSupplementPathsMeetOneToOne) {
  EXPECT_EQ(tool::SupplementPathOf(u"sub\\Grüße.txt"), "sub/Grüße.txt");
  EXPECT_EQ(tool::EntryPathOf("sub/Grüße.txt"), u"sub\\Grüße.txt");
  EXPECT_EQ(tool::SupplementPathOf(u"a/b"), std::nullopt) << "a slash is no entry's";
  // Two separators in a row enclose an empty level, which names nothing.
  EXPECT_EQ(tool::SupplementPathOf(u"a\\\\b"), std::nullopt);
  // A lone high surrogate is half a character and has no UTF-8 form.
  EXPECT_EQ(tool::SupplementPathOf(std::u16string(1, char16_t(0xD800))), std::nullopt);
  EXPECT_EQ(tool::EntryPathOf("a\\b"), std::nullopt) << "a backslash is no entry's";
  // The byte 0xFF occurs nowhere in valid UTF-8.
  EXPECT_EQ(tool::EntryPathOf("\xff"), std::nullopt);
}

}  // namespace
}  // namespace vorpa::test
