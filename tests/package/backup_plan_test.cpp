// The streaming backup's plan on a real folder: what the format cannot hold
// is named with its reason and the rest is planned, in the collection's
// walk order.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>

#include <gtest/gtest.h>

#include "package/backup_plan.h"
#include "package/plan_store.h"
#include "package/tar_archive.h"
#include "platform/filesystem.h"
#include "platform/path.h"
#include "support/scratch_folder.h"

namespace vorpa::test {
namespace {

namespace fs = std::filesystem;

class BackupPlanTest : public ScratchTest {
 protected:
  // Files the plan must take, in a tree the collection can also walk.
  void MakeStorableTree() {
    fs::create_directories(Native("tree/sub/deeper"));
    WriteBytes(Native("tree/top.txt"), "top");
    WriteBytes(Native("tree/sub/mid.txt"), SampleText(5000));
    WriteBytes(Native("tree/sub/deeper/low.txt"), "low");
    fs::create_directories(Native("tree/empty"));
  }

  // The tree's folder as the walk spells it: backslashes, one at the end.
  std::u16string Tree() const { return CFolderWalk::FolderForm(Path("tree")); }

  std::map<std::u16string, LeftOutReason> LeftOut(const CBackupPlan& plan) {
    std::map<std::u16string, LeftOutReason> named;
    for (const auto& file : plan.GetLeftOut()) named[file.strPath] = file.reason;
    return named;
  }
};

TEST_F(BackupPlanTest, PlansWhatTheCollectionCapturesInTheSameOrder) {
  MakeStorableTree();
  CTarArchive archive;
  ASSERT_TRUE(archive.AddFolder(Path("tree"), true, 0));
  CBackupPlan plan;
  ASSERT_TRUE(plan.Make(Path("tree"), true));
  ASSERT_EQ(plan.GetFiles().size(), static_cast<std::size_t>(archive.GetCount()));
  for (int i = 0; i < archive.GetCount(); ++i) {
    const PlannedFile& file = plan.GetFiles()[static_cast<std::size_t>(i)];
    EXPECT_EQ(file.strName, archive.GetAt(i).GetName());
    EXPECT_EQ(plan.RelativeFolderOf(file), archive.GetAt(i).GetFolder());
    EXPECT_EQ(file.status.nSize, static_cast<std::uint64_t>(archive.GetAt(i).GetSize()));
  }
  EXPECT_TRUE(plan.GetLeftOut().empty());
}

TEST_F(BackupPlanTest, NamesWhatCannotBeStoredAndPlansTheRest) {
  MakeStorableTree();
  fs::create_symlink(Native("nowhere"), Native("tree/dangling"));
  fs::create_directory_symlink(Native("tree/sub"), Native("tree/sub-link"));
  ASSERT_EQ(::mkfifo(Native("tree/pipe").c_str(), 0600), 0);
  WriteBytes(Native("tree/latin1-\xE9.txt"), "x");  // not UTF-8
  {                                                 // sparse: no disk space needed
    const int fd = ::open(Native("tree/huge").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, off_t{5} << 29), 0);  // 2.5 GiB
    ::close(fd);
  }
  CBackupPlan plan;
  ASSERT_TRUE(plan.Make(Path("tree"), true));
  const auto named = LeftOut(plan);
  EXPECT_EQ(named.at(Tree() + u"huge"), LeftOutReason::kTooLarge);
  EXPECT_EQ(named.at(Tree() + u"latin1-\uFFFD.txt"), LeftOutReason::kUnrepresentableName);
  EXPECT_EQ(named.size(), 2u);
  EXPECT_EQ(plan.GetPassedOver().nLinks, 2u) << "the dangling link and the link to a folder";
  EXPECT_EQ(plan.GetPassedOver().nSpecialFiles, 1u);
  EXPECT_EQ(plan.GetPassedOver().nEmptyFolders, 1u) << "tree/empty";
  EXPECT_EQ(plan.GetFiles().size(), 3u) << "the storable files all planned";
}

// What a pattern matches is passed over whatever it is: nothing the
// format cannot hold is counted or named, and an excluded folder is not
// entered (its unrepresentable name would fail the backup otherwise).
TEST_F(BackupPlanTest, AnExcludedPathIsNeitherCountedNorNamedWhateverItIs) {
  MakeStorableTree();
  fs::create_symlink(Native("nowhere"), Native("tree/dangling"));
  ASSERT_EQ(::mkfifo(Native("tree/pipe").c_str(), 0600), 0);
  WriteBytes(Native("tree/latin1-\xE9.txt"), "x");
  fs::create_directories(Native("tree/skipped"));
  WriteBytes(Native("tree/skipped/latin1-\xE9"), "x");
  const std::vector<std::u16string> excluded = {u"dangling", u"pipe", u"empty",
                                                u"latin1-\uFFFD.txt", u"skipped"};
  std::vector<std::u16string> asked;
  CBackupPlan plan;
  ASSERT_TRUE(plan.Make(Path("tree"), true, [&](const std::u16string& relative) {
    asked.push_back(relative);
    return std::find(excluded.begin(), excluded.end(), relative) != excluded.end();
  }));
  EXPECT_TRUE(plan.GetLeftOut().empty());
  const PassedOverCounts& counts = plan.GetPassedOver();
  EXPECT_EQ(counts.nLinks + counts.nSpecialFiles + counts.nEmptyFolders, 0u);
  EXPECT_TRUE(plan.GetLinks().empty());
  EXPECT_EQ(plan.GetSubFolders(), (std::vector<std::u16string>{u"sub", u"sub\\deeper"}));
  EXPECT_EQ(
      std::count_if(asked.begin(), asked.end(),
                    [](const std::u16string& path) { return path.starts_with(u"skipped\\"); }),
      0)
      << "the excluded folder is not entered";
  EXPECT_EQ(plan.GetFiles().size(), 3u);
}

// The archive being written, or the one it replaces, under whatever name
// the walk meets it: known by the file, not by its spelling.
TEST_F(BackupPlanTest, KeepsOutAFileByWhichFileItIs) {
  MakeStorableTree();
  fs::create_hard_link(Native("tree/sub/mid.txt"), Native("tree/second-name"));
  platform::FileStatus status;
  ASSERT_TRUE(platform::GetFileStatus(Path("tree/sub/mid.txt"), status));
  CBackupPlan plan;
  plan.KeepOut({{status.nDevice, status.nFileIndex, u"", u""},
                {status.nDevice + 1, status.nFileIndex + 1, u"", u"never met"}});
  ASSERT_TRUE(plan.Make(Path("tree"), true));
  std::vector<std::u16string> met = plan.GetFilesKeptOut();
  std::sort(met.begin(), met.end());
  EXPECT_EQ(met, (std::vector<std::u16string>{Tree() + u"second-name", Tree() + u"sub\\mid.txt"}));
  EXPECT_EQ(plan.GetFiles().size(), 2u) << "top.txt and low.txt";
  EXPECT_TRUE(plan.GetLeftOut().empty());

  // Known without a number (Windows tells none by path): by its full path,
  // and named as told.
  CBackupPlan byPath;
  byPath.KeepOut({{0, 0, platform::FullPathOf(Path("tree/top.txt")), u"the archive"}});
  ASSERT_TRUE(byPath.Make(Path("tree"), true));
  EXPECT_EQ(byPath.GetFilesKeptOut(), std::vector<std::u16string>{u"the archive"});
  EXPECT_EQ(byPath.GetFiles().size(), 3u) << "all but top.txt";
}

// --one-file-system: a folder on another device is kept, empty, and not
// entered. A link followed into /dev/shm stands for a mount point, which a
// test cannot make.
TEST_F(BackupPlanTest, KeepsToTheWalkedFoldersFileSystem) {
  MakeStorableTree();
  platform::FileStatus tree, shm;
  ASSERT_TRUE(platform::GetFileStatus(Path("tree"), tree));
  if (!platform::GetFileStatus(u"/dev/shm", shm) || shm.nDevice == tree.nDevice) {
    GTEST_SKIP() << "no /dev/shm on a device of its own";
  }
  char elsewhere[] = "/dev/shm/vorpa-plan.XXXXXX";
  ASSERT_NE(::mkdtemp(elsewhere), nullptr);
  WriteBytes(fs::path(elsewhere) / "far.txt", "far");
  fs::create_directory_symlink(elsewhere, Native("tree/sub/mounted"));
  CBackupPlan kept;
  kept.KeepToOneFileSystem();
  const bool bKept = kept.Make(Path("tree"), true, {}, {}, platform::LinkRule::kFollow);
  CBackupPlan entered;
  const bool bEntered = entered.Make(Path("tree"), true, {}, {}, platform::LinkRule::kFollow);
  fs::remove_all(elsewhere);
  ASSERT_TRUE(bKept && bEntered);
  EXPECT_EQ(kept.GetPassedOver().nOtherFileSystems, 1u);
  EXPECT_EQ(kept.GetFiles().size(), 3u);
  const auto& folders = kept.GetSubFolders();
  EXPECT_NE(std::find(folders.begin(), folders.end(), u"sub\\mounted"), folders.end())
      << "the folder itself stays, empty";
  EXPECT_EQ(entered.GetPassedOver().nOtherFileSystems, 0u);
  EXPECT_EQ(entered.GetFiles().size(), 4u);
}

// Root reads every file whatever its mode: as root the plan runs in a child
// that has become nobody.
bool AsUnprivileged(const std::function<bool()>& check) {
  if (::geteuid() != 0) return check();
  const pid_t child = ::fork();
  if (child == 0) {
    const bool bDropped = ::setgid(65534) == 0 && ::setuid(65534) == 0;
    ::_exit(bDropped && check() ? 0 : 1);
  }
  int status = 0;
  return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

TEST_F(BackupPlanTest, NamesUnreadableFilesAndFolders) {
  MakeStorableTree();
  WriteBytes(Native("tree/secret"), "s");
  for (const char* open : {"", "tree", "tree/sub"}) {
    fs::permissions(Native(open), fs::perms::all);
  }
  fs::permissions(Native("tree/secret"), fs::perms::none);
  fs::permissions(Native("tree/sub/deeper"), fs::perms::none);
  const bool bNamed = AsUnprivileged([&] {
    CBackupPlan plan;
    if (!plan.Make(Path("tree"), true)) return false;
    const auto named = LeftOut(plan);
    return named.size() == 2 && named.at(Tree() + u"secret") == LeftOutReason::kNotReadable &&
           named.at(Tree() + u"sub\\deeper\\") == LeftOutReason::kFolderNotReadable &&
           plan.GetFiles().size() == 2;
  });
  fs::permissions(Native("tree/sub/deeper"), fs::perms::owner_all);
  EXPECT_TRUE(bNamed);
}

TEST_F(BackupPlanTest, ExclusionsSeeRelativePaths) {
  MakeStorableTree();
  std::vector<std::u16string> asked;
  CBackupPlan plan;
  ASSERT_TRUE(plan.Make(Path("tree"), true, [&](const std::u16string& relative) {
    asked.push_back(relative);
    return relative == u"sub\\mid.txt";
  }));
  EXPECT_EQ(plan.GetFiles().size(), 2u);
  EXPECT_NE(std::find(asked.begin(), asked.end(), u"sub\\deeper\\low.txt"), asked.end());
}

TEST_F(BackupPlanTest, TellsTheFilesAndBytesFoundSoFar) {
  MakeStorableTree();
  WriteBytes(Native("tree/sub/large"), SampleText(300'000));
  std::vector<std::pair<std::uint64_t, std::uint64_t>> found;
  CBackupPlan plan;
  ASSERT_TRUE(plan.Make(Path("tree"), true, {}, [&](std::uint64_t files, std::uint64_t bytes) {
    found.emplace_back(files, bytes);
  }));
  ASSERT_EQ(found.size(), plan.GetFiles().size());
  std::uint64_t bytes = 0;
  for (std::size_t i = 0; i < found.size(); ++i) {
    bytes += plan.GetFiles()[i].status.nSize;
    EXPECT_EQ(found[i], std::make_pair(std::uint64_t{i + 1}, bytes));
  }
  EXPECT_EQ(plan.GetPlannedBytes(), bytes);
  EXPECT_GT(bytes, 300'000u);
}

class CStringSink final : public platform::IByteSink {
 public:
  void Write(const void* data, std::size_t size) override {
    bytes.append(static_cast<const char*>(data), size);
  }
  std::string bytes;
};

TEST_F(BackupPlanTest, StoresTheBytesOfTheCollectionsSave) {
  MakeStorableTree();
  WriteBytes(Native("tree/sub/large"), SampleText(3'000'000));  // several chunks
  // Read once, a file's access time no longer moves when it is read again
  // (relatime): the collection's walk and the plan then see the same times.
  for (const auto& item : fs::recursive_directory_iterator(Native("tree"))) {
    if (item.is_regular_file()) ReadBytes(item.path());
  }
  CTarArchive archive;
  ASSERT_TRUE(archive.AddFolder(Path("tree"), true, 0));
  ASSERT_TRUE(archive.SaveToFile(Path("saved.pak")));
  CBackupPlan plan;
  ASSERT_TRUE(plan.Make(Path("tree"), true));
  CStringSink sink;
  std::vector<std::u16string> stored;
  const PlanStoreReport report = StorePlan(
      plan, sink, [&](const std::u16string& path, std::uint64_t) { stored.push_back(path); });
  // Not EXPECT_EQ: its difference of two megabyte strings takes gigabytes.
  EXPECT_TRUE(sink.bytes == ReadBytes(Native("saved.pak")));
  EXPECT_TRUE(report.changed.empty());
  EXPECT_EQ(stored.size(), plan.GetFiles().size());
}

TEST_F(BackupPlanTest, AFileGoneBeforeItIsStoredKeepsItsRecordEmptyAndIsNamed) {
  MakeStorableTree();
  CBackupPlan plan;
  ASSERT_TRUE(plan.Make(Path("tree"), true));
  fs::remove(Native("tree/sub/mid.txt"));
  CStringSink sink;
  const PlanStoreReport report = StorePlan(plan, sink, {});
  ASSERT_EQ(report.changed.size(), 1u);
  EXPECT_EQ(report.changed[0].strPath, Tree() + u"sub\\mid.txt");
  EXPECT_EQ(report.changed[0].change, ChangedFile::Change::kNotOpened);
  WriteBytes(Native("stored.pak"), sink.bytes);
  CTarArchive loaded;
  ASSERT_TRUE(loaded.LoadFromFile(Path("stored.pak"))) << "the count still holds";
  EXPECT_EQ(loaded.GetCount(), 3);
}

}  // namespace
}  // namespace vorpa::test
