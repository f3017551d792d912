// Links and swapped files as an attacker plants them: what the exports and
// the tool's backup store of a tree with links, a folder or a file swapped
// between the walk and the read, a link planted at an output name in a
// sticky folder, and a setuid file restored over. The suites run as root
// (here and in CI); the cases where another user differs run again in a
// child that has become one.
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "notify/notifications.h"
#include "notify/registry.h"
#include "package/folder_walk.h"
#include "package/tar_archive.h"
#include "platform/file.h"
#include "platform/path.h"
#include "support/gcc_restrict.h"
#include "support/os_helpers.h"
#include "support/recording_window.h"
#include "support/scratch_folder.h"
#include "tool/streaming_backup.h"
#include "vorpa.h"

// The commands and paths below are built as "text" + std::string&&.
VORPA_BEGIN_IGNORING_GCC_RESTRICT

namespace vorpa::test {
namespace {

namespace fs = std::filesystem;
using tool::BackupStatus;

constexpr uid_t kOtherUser = 1234;  // neither root nor the owner of planted links
constexpr uid_t kNobody = 65534;    // who plants them
const std::string kSecret = "SECRET: root's own bytes";

const VORPA_WCHAR* W(const std::u16string& text) {
  return reinterpret_cast<const VORPA_WCHAR*>(text.c_str());
}

// Runs `check` as `user` in a child (as this process when it is not root);
// whether it returned true.
bool AsUser(uid_t user, const std::function<bool()>& check) {
  if (::geteuid() != 0) return check();
  const pid_t child = ::fork();
  if (child == 0) {
    const bool bDropped =
        ::setgroups(0, nullptr) == 0 && ::setgid(user) == 0 && ::setuid(user) == 0;
    ::_exit(bDropped && check() ? 0 : 1);
  }
  int status = 0;
  return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

// SIGALRM ends the suite should anything wait for a pipe's writer, instead
// of hanging it.
class CHangGuard {
 public:
  CHangGuard() { ::alarm(30); }
  ~CHangGuard() { ::alarm(0); }
  CHangGuard(const CHangGuard&) = delete;
  CHangGuard& operator=(const CHangGuard&) = delete;
};

// Acts on the first WM_TAR_FILE_ADDED, while the export's walk is between
// one file and the next.
class CActOnFirstFile final : public CRecordingWindow {
 public:
  explicit CActOnFirstFile(std::function<void(const std::u16string& name)> act)
      : m_act(std::move(act)) {
    NotifyRegister(this, WM_TAR_FILE_ADDED);
  }

 protected:
  platform::LResult WindowProc(std::uint32_t message, platform::WParam wParam,
                               platform::LParam lParam) override {
    if (message == WM_TAR_FILE_ADDED && m_act) {
      std::exchange(m_act, nullptr)(reinterpret_cast<const char16_t*>(wParam));
    }
    return CRecordingWindow::WindowProc(message, wParam, lParam);
  }

 private:
  std::function<void(const std::u16string&)> m_act;
};

// The backup's events, with a hook on each plan it makes (the first, and
// the one it runs again without changed files) and on each stored file.
class CBackupHooks final : public tool::IBackupEvents {
 public:
  void Collecting(std::uint64_t, std::uint64_t) override {}
  void Planned(std::uint64_t, std::uint64_t) override {
    if (onPlanned) onPlanned(++nPlans);
  }
  void Stored(const std::u16string&, std::uint64_t) override {
    if (onStored) std::exchange(onStored, nullptr)();
  }
  void Compressed(std::uint64_t consumed, std::uint64_t) override {
    if (onCompressed) onCompressed(consumed);
  }

  std::function<void(int plan)> onPlanned;
  std::function<void(std::uint64_t consumed)> onCompressed;
  std::function<void()> onStored;
  int nPlans = 0;
};

// The rows' preparations reach into the scratch folder too: all public.
class LinksTest : public ScratchTest {
 public:
  using ScratchTest::Native;
  using ScratchTest::Path;

 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    fs::create_directories(Native("tmp"));
    m_temporary.emplace(Native("tmp"));
    fs::create_directories(Native("outside/folder"));
    WriteBytes(Native("outside/secret"), kSecret);
    WriteBytes(Native("outside/folder/secret"), kSecret);
    fs::permissions(Native("outside/secret"), fs::perms::owner_read | fs::perms::owner_write);
    // Another user may use the temporary folder, as /tmp.
    fs::permissions(Native("tmp"), fs::perms::all | fs::perms::sticky_bit);
  }
  void TearDown() override {
    m_temporary.reset();
    ScratchTest::TearDown();
  }

  // Every regular file below `folder`, relative, with its bytes.
  std::vector<std::pair<std::string, std::string>> Files(const std::string& folder) {
    std::vector<std::pair<std::string, std::string>> files;
    if (!fs::exists(Native(folder))) return files;
    for (const auto& item : fs::recursive_directory_iterator(Native(folder))) {
      if (item.is_regular_file() && !item.is_symlink()) {
        files.emplace_back(fs::relative(item.path(), Native(folder)).string(),
                           ReadBytes(item.path()));
      }
    }
    std::sort(files.begin(), files.end());
    return files;
  }

 public:
  bool HoldsSecret(const std::string& folder) {
    const auto files = Files(folder);
    return std::any_of(files.begin(), files.end(),
                       [](const auto& file) { return file.second == kSecret; });
  }

  int ExportBackUp(const std::string& folder, const std::string& target) {
    return CompressTarBZip(W(Path(folder)), W(Path(target)), 1);
  }
  int ExportRestore(const std::string& archive, const std::string& folder) {
    fs::create_directories(Native(folder));
    return UncompressTarBZip(W(Path(archive)), W(Path(folder)));
  }
  int Tool(const std::string& arguments) {
    return Shell("TMPDIR='" + Native("tmp").string() + "' '" + VORPA_TOOL + "' -q " + arguments +
                 " 2>'" + Native("tmp/told").string() + "'");
  }
  std::string Told() { return ReadBytes(Native("tmp/told")); }
  std::string Quoted(const std::string& name) { return "'" + Native(name).string() + "'"; }

  tool::BackupOutcome ToolBackUp(CBackupHooks& hooks, bool bReplace = true,
                                 platform::LinkRule links = platform::LinkRule::kNeverFollow) {
    tool::StreamingBackupOptions options;
    options.nThreads = 2;
    options.bReplace = bReplace;
    options.links = links;
    return tool::BackUpStreaming(Path("tree"), Path("day.pak.bz2"), options, hooks);
  }

 private:
  std::optional<CScopedTempFolder> m_temporary;
};

struct PlantedLink {
  const char* label;
  const char* target;  // relative to the tree, or "@" + a scratch name for an absolute one
  bool bFolder;
};

class LinkInTreeTest : public LinksTest, public ::testing::WithParamInterface<PlantedLink> {};

// Neither the export nor the tool follows a link, nor fails on one: the
// export's backup restores the plain files only; the tool's archive keeps
// the link itself beside the same package, and its restore makes it again.
TEST_P(LinkInTreeTest, IsNeverFollowedAndOnlyTheToolKeepsIt) {
  const PlantedLink& link = GetParam();
  fs::create_directories(Native("tree/sub"));
  WriteBytes(Native("tree/plain.txt"), "plain");
  WriteBytes(Native("tree/sub/low.txt"), "low");
  const std::string target =
      link.target[0] == '@' ? Native(link.target + 1).string() : std::string(link.target);
  if (link.bFolder) {
    fs::create_directory_symlink(target, Native("tree/sub/innocent"));
  } else {
    fs::create_symlink(target, Native("tree/sub/innocent"));
  }
  const std::vector<std::pair<std::string, std::string>> plain = {{"plain.txt", "plain"},
                                                                  {"sub/low.txt", "low"}};
  // Read once, the access times stay as they are for both backups.
  ASSERT_EQ(Shell("find " + Quoted("tree") + " -type f -exec cat {} + >/dev/null"), 0);

  ASSERT_EQ(ExportBackUp("tree", "exported"), VORPA_OK);
  ASSERT_EQ(ExportRestore("exported.pak.bz2", "from-export"), VORPA_OK);
  EXPECT_EQ(Files("from-export"), plain);

  EXPECT_EQ(Tool("backup " + Quoted("tree") + " " + Quoted("tooled")), 0) << Told();
  ASSERT_EQ(Tool("restore " + Quoted("tooled.pak.bz2") + " " + Quoted("from-tool")), 0) << Told();
  EXPECT_EQ(Files("from-tool"), plain);
  EXPECT_EQ(fs::read_symlink(Native("from-tool/sub/innocent")), target);
  // The export restores the tool's archive, passing over what follows the
  // package; and that archive begins with the export's, byte for byte.
  ASSERT_EQ(ExportRestore("tooled.pak.bz2", "tool-by-export"), VORPA_OK);
  EXPECT_EQ(Files("tool-by-export"), plain);
  EXPECT_EQ(Shell("head -c \"$(stat -c %s " + Quoted("exported.pak.bz2") + ")\" " +
                  Quoted("tooled.pak.bz2") + " | cmp -s - " + Quoted("exported.pak.bz2")),
            0);
}

INSTANTIATE_TEST_SUITE_P(
    Links, LinkInTreeTest,
    ::testing::Values(PlantedLink{"absolute_to_a_secret_outside", "@outside/secret", false},
                      PlantedLink{"relative_to_a_secret_outside", "../../outside/secret", false},
                      PlantedLink{"to_a_folder_outside", "@outside/folder", true},
                      PlantedLink{"to_a_file_inside", "../plain.txt", false},
                      PlantedLink{"to_its_own_folder", "..", true},
                      PlantedLink{"dangling", "nowhere", false}),
    [](const auto& row) { return std::string(row.param.label); });

// The walk listed d as a folder and read its first file; then d became a
// link to a folder of secrets with the same names. The second file is
// passed over, never read through the link.
TEST_F(LinksTest, AFolderSwappedForALinkAfterTheWalkEnteredItIsNotFollowed) {
  fs::create_directories(Native("tree/d"));
  fs::create_directories(Native("secrets"));
  for (const char* name : {"first", "second"}) {
    WriteBytes(Native(std::string("tree/d/") + name), "mine");
    WriteBytes(Native(std::string("secrets/") + name), kSecret);
  }
  CActOnFirstFile swap([&](const std::u16string&) {
    fs::rename(Native("tree/d"), Native("d-moved"));
    fs::create_directory_symlink(Native("secrets"), Native("tree/d"));
  });
  CTarArchive archive;
  ASSERT_TRUE(archive.AddFolder(Path("tree"), true, 0));
  ASSERT_EQ(archive.GetCount(), 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(archive.GetAt(0).GetData()), 4), "mine");
}

// The walk listed two files; after the first was read the other became a
// FIFO. It is passed over without waiting for a writer.
TEST_F(LinksTest, AFileSwappedForAPipeAfterTheWalkIsPassedOverWithoutWaiting) {
  fs::create_directories(Native("tree"));
  WriteBytes(Native("tree/a"), "a");
  WriteBytes(Native("tree/b"), "b");
  const CHangGuard guard;
  CActOnFirstFile swap([&](const std::u16string& name) {
    const std::string other = Native(name == u"a" ? "tree/b" : "tree/a").string();
    ASSERT_EQ(::unlink(other.c_str()), 0);
    ASSERT_EQ(::mkfifo(other.c_str(), 0666), 0);
  });
  CTarArchive archive;
  ASSERT_TRUE(archive.AddFolder(Path("tree"), true, 0));
  EXPECT_EQ(archive.GetCount(), 1);
}

struct Swap {
  const char* label;
  std::function<void(LinksTest&)> swap;  // done between the plan and the storing
  ChangedFile::Change change;
};

class SwappedAfterThePlanTest : public LinksTest, public ::testing::WithParamInterface<Swap> {};

// The tool's plan saw tree/d/file; before it was read, something else took
// its place. It is named and left out: the archive holds the rest, never a
// byte of what took its place, and the backup exits as incomplete.
TEST_P(SwappedAfterThePlanTest, IsNamedAndLeftOut) {
  fs::create_directories(Native("tree/d"));
  WriteBytes(Native("tree/d/file"), "planned");
  WriteBytes(Native("tree/kept"), "kept");
  CBackupHooks hooks;
  hooks.onPlanned = [&](int plan) {
    if (plan == 1) GetParam().swap(*this);
  };
  const CHangGuard guard;
  const tool::BackupOutcome outcome = ToolBackUp(hooks);
  EXPECT_EQ(outcome.status, BackupStatus::kWritten);
  ASSERT_EQ(outcome.changed.size(), 1u);
  EXPECT_EQ(outcome.changed[0].strPath, CFolderWalk::FolderForm(Path("tree/d")) + u"file");
  EXPECT_EQ(outcome.changed[0].change, GetParam().change);
  EXPECT_FALSE(outcome.IsWhole());
  ASSERT_EQ(ExportRestore("day.pak.bz2", "out"), VORPA_OK);
  EXPECT_EQ(Files("out"), (std::vector<std::pair<std::string, std::string>>{{"kept", "kept"}}));
}

INSTANTIATE_TEST_SUITE_P(
    Swaps, SwappedAfterThePlanTest,
    ::testing::Values(
        Swap{"file_for_a_pipe",
             [](LinksTest& test) {
               fs::remove(test.Native("tree/d/file"));
               ::mkfifo(test.Native("tree/d/file").c_str(), 0666);
             },
             ChangedFile::Change::kReplaced},
        Swap{"file_for_a_link_to_a_secret",
             [](LinksTest& test) {
               fs::remove(test.Native("tree/d/file"));
               fs::create_symlink(test.Native("outside/secret"), test.Native("tree/d/file"));
             },
             ChangedFile::Change::kReplaced},
        Swap{"folder_for_a_link_to_a_folder_of_secrets",
             [](LinksTest& test) {
               fs::create_directories(test.Native("secrets"));
               WriteBytes(test.Native("secrets/file"), kSecret);
               fs::rename(test.Native("tree/d"), test.Native("d-moved"));
               fs::create_directory_symlink(test.Native("secrets"), test.Native("tree/d"));
             },
             ChangedFile::Change::kReplaced},
        Swap{"file_for_another_file",
             [](LinksTest& test) {
               WriteBytes(test.Native("other"), "another");
               fs::rename(test.Native("other"), test.Native("tree/d/file"));
             },
             ChangedFile::Change::kReplaced},
        Swap{"file_grown",
             [](LinksTest& test) { WriteBytes(test.Native("tree/d/file"), "planned!"); },
             ChangedFile::Change::kChanged}),
    [](const auto& row) { return std::string(row.param.label); });

// A file that another handle writes (on Windows: locks) when the backup
// comes to read it is never stored empty: it is named and left out.
TEST_F(LinksTest, AFileBeingWrittenWhenItIsReadIsLeftOutNotStoredEmpty) {
  fs::create_directories(Native("tree"));
  WriteBytes(Native("tree/busy"), "being written");
  WriteBytes(Native("tree/kept"), "kept");
  platform::CFile writer;
  CBackupHooks hooks;
  hooks.onPlanned = [&](int plan) {
    if (plan != 1) return;
    ASSERT_TRUE(writer.CreateForWriting(Path("tree/busy"), platform::ShareMode::kReadWrite));
  };
  const tool::BackupOutcome outcome = ToolBackUp(hooks);
  writer.Close();
  EXPECT_EQ(outcome.status, BackupStatus::kWritten);
  ASSERT_EQ(outcome.changed.size(), 1u);
  EXPECT_EQ(outcome.changed[0].change, ChangedFile::Change::kNotOpened);
  ASSERT_EQ(ExportRestore("day.pak.bz2", "out"), VORPA_OK);
  EXPECT_EQ(Files("out"), (std::vector<std::pair<std::string, std::string>>{{"kept", "kept"}}));
}

// A file that grows while it is read (the compressor has taken part of it)
// is named as changed as we read it, and left out: its record is never
// kept, cut short at the size the walk saw.
TEST_F(LinksTest, AFileThatGrowsWhileItIsReadIsLeftOut) {
  fs::create_directories(Native("tree"));
  WriteBytes(Native("tree/kept"), "kept");
  WriteBytes(Native("tree/growing"), SampleText(8'000'000));
  CBackupHooks hooks;
  bool bGrown = false;
  hooks.onCompressed = [&](std::uint64_t consumed) {
    if (bGrown || consumed == 0 || consumed >= 8'000'000) return;
    bGrown = true;
    Shell("echo more >> " + Quoted("tree/growing"));
  };
  const tool::BackupOutcome outcome = ToolBackUp(hooks);
  ASSERT_TRUE(bGrown) << "the file was read whole before the compressor told of any progress";
  EXPECT_EQ(outcome.status, BackupStatus::kWritten);
  ASSERT_EQ(outcome.changed.size(), 1u);
  EXPECT_EQ(platform::FileNameOf(outcome.changed[0].strPath), u"growing");
  EXPECT_EQ(outcome.changed[0].change, ChangedFile::Change::kChanged);
  ASSERT_EQ(ExportRestore("day.pak.bz2", "out"), VORPA_OK);
  EXPECT_EQ(Files("out"), (std::vector<std::pair<std::string, std::string>>{{"kept", "kept"}}));
}

// A file that changes in the first pass is left out by a second; one that
// changes in the second too fails the backup, and the archive already there
// stays as it was.
TEST_F(LinksTest, FilesThatChangeInBothPassesFailTheBackupAndKeepThePreviousArchive) {
  fs::create_directories(Native("tree"));
  WriteBytes(Native("tree/a"), "a");
  WriteBytes(Native("tree/b"), "b");
  WriteBytes(Native("day.pak.bz2"), "the previous archive");
  CBackupHooks hooks;
  hooks.onPlanned = [&](int plan) {
    WriteBytes(Native(plan == 1 ? "tree/a" : "tree/b"), "changed");
  };
  const tool::BackupOutcome outcome = ToolBackUp(hooks);
  EXPECT_EQ(outcome.status, BackupStatus::kChangedTwice);
  ASSERT_EQ(outcome.changed.size(), 2u);
  EXPECT_EQ(platform::FileNameOf(outcome.changed[0].strPath), u"a");
  EXPECT_EQ(platform::FileNameOf(outcome.changed[1].strPath), u"b");
  EXPECT_EQ(ReadBytes(Native("day.pak.bz2")), "the previous archive");
  std::set<std::string> names;
  for (const auto& item : fs::directory_iterator(m_folder)) {
    names.insert(item.path().filename().string());
  }
  EXPECT_EQ(names, (std::set<std::string>{"day.pak.bz2", "outside", "tmp", "tree"}))
      << "no temporary file left";
}

// Without -f the archive takes its name only while it is free, to the end:
// an archive that appeared meanwhile is neither replaced nor touched.
TEST_F(LinksTest, WithoutReplacingAnArchiveThatAppearedMeanwhileStays) {
  fs::create_directories(Native("tree"));
  WriteBytes(Native("tree/a"), SampleText(100'000));
  CBackupHooks hooks;
  hooks.onStored = [&] { WriteBytes(Native("day.pak.bz2"), "another backup's"); };
  const tool::BackupOutcome outcome = ToolBackUp(hooks, false);
  EXPECT_EQ(outcome.status, BackupStatus::kArchiveNotWritten);
  EXPECT_EQ(ReadBytes(Native("day.pak.bz2")), "another backup's");

  CBackupHooks none;
  EXPECT_EQ(ToolBackUp(none, false).status, BackupStatus::kArchiveNotCreated);
  EXPECT_EQ(ReadBytes(Native("day.pak.bz2")), "another backup's");
  EXPECT_EQ(Tool("backup " + Quoted("tree") + " " + Quoted("day")), 2);
  EXPECT_NE(Told().find("exists; not replaced"), std::string::npos) << Told();
}

// --dereference stores what links lead to, as tar -h: a file through its
// link, a folder entered, a link back up not entered again, a dangling one
// named.
TEST_F(LinksTest, DereferencingStoresWhatLinksLeadTo) {
  fs::create_directories(Native("tree/sub"));
  WriteBytes(Native("tree/plain.txt"), "plain");
  fs::create_symlink(Native("outside/secret"), Native("tree/linked-file"));
  fs::create_directory_symlink(Native("outside/folder"), Native("tree/linked-folder"));
  fs::create_directory_symlink("..", Native("tree/sub/up"));
  CBackupHooks hooks;
  tool::BackupOutcome outcome = ToolBackUp(hooks, true, platform::LinkRule::kFollow);
  EXPECT_EQ(outcome.status, BackupStatus::kWritten);
  EXPECT_TRUE(outcome.IsWhole());
  EXPECT_EQ(outcome.passedOver.nFolderLoops, 1u);
  ASSERT_EQ(ExportRestore("day.pak.bz2", "out"), VORPA_OK);
  EXPECT_EQ(
      Files("out"),
      (std::vector<std::pair<std::string, std::string>>{
          {"linked-file", kSecret}, {"linked-folder/secret", kSecret}, {"plain.txt", "plain"}}));

  fs::create_symlink("nowhere", Native("tree/dangling"));
  outcome = ToolBackUp(hooks, true, platform::LinkRule::kFollow);
  ASSERT_EQ(outcome.leftOut.size(), 1u);
  EXPECT_EQ(outcome.leftOut[0].reason, LeftOutReason::kDanglingLink);
  EXPECT_EQ(Tool("backup -L -f " + Quoted("tree") + " " + Quoted("day")), 2);
  EXPECT_NE(Told().find("dangling symbolic link"), std::string::npos) << Told();
}

// Another user planted a link at an output name in a sticky folder, to a
// file of root's. Whoever writes the output, the file it points to keeps
// its bytes: root replaces the link by the output; a user who may not
// remove another's link in a sticky folder fails, and the link stays.
struct OutputName {
  const char* label;
  const char* planted;  // in sticky/
  std::function<void(LinksTest&)> prepare;
  std::function<bool(LinksTest&)> write;  // true when it succeeded
};

class LinkAtAnOutputNameTest : public LinksTest,
                               public ::testing::WithParamInterface<OutputName> {};

TEST_P(LinkAtAnOutputNameTest, IsReplacedNeverWrittenThrough) {
  const OutputName& row = GetParam();
  fs::create_directories(Native("sticky"));
  fs::permissions(Native("sticky"), fs::perms::all | fs::perms::sticky_bit);
  WriteBytes(Native("victim"), "root's file");
  fs::create_directories(Native("tree"));
  WriteBytes(Native("tree/a"), "a");
  row.prepare(*this);
  const std::string planted = Native(std::string("sticky/") + row.planted).string();
  // Another user's turn first: the link stays, the victim keeps its bytes.
  ASSERT_EQ(::symlink(Native("victim").c_str(), planted.c_str()), 0);
  ASSERT_EQ(::lchown(planted.c_str(), kNobody, kNobody), 0);
  if (::geteuid() == 0) {
    EXPECT_TRUE(AsUser(kOtherUser, [&] {
      return !row.write(*this) && fs::is_symlink(planted) &&
             ReadBytes(Native("victim")) == "root's file";
    }));
  }
  // Root replaces the link.
  EXPECT_TRUE(row.write(*this)) << Told();
  EXPECT_EQ(ReadBytes(Native("victim")), "root's file");
  EXPECT_FALSE(fs::is_symlink(planted));
  EXPECT_TRUE(fs::is_regular_file(planted));
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, LinkAtAnOutputNameTest,
    ::testing::Values(
        OutputName{"compress_export", "a.bz2",
                   [](LinksTest& test) { WriteBytes(test.Native("sticky/a"), "a"); },
                   [](LinksTest& test) { return CompressFile(W(test.Path("sticky/a"))) == 0; }},
        OutputName{
            "uncompress_export", "a",
            [](LinksTest& test) {
              WriteBytes(test.Native("plain"), "a");
              Shell("bzip2 -c " + test.Quoted("plain") + " > " + test.Quoted("sticky/a.bz2"));
            },
            [](LinksTest& test) { return UncompressFile(W(test.Path("sticky/a.bz2"))) == 0; }},
        OutputName{"backup_export", "day.pak.bz2", [](LinksTest&) {},
                   [](LinksTest& test) { return test.ExportBackUp("tree", "sticky/day") == 0; }},
        OutputName{"tool_uncompress", "a",
                   [](LinksTest& test) {
                     WriteBytes(test.Native("plain"), "a");
                     Shell("bzip2 -c " + test.Quoted("plain") + " > " +
                           test.Quoted("sticky/a.bz2"));
                   },
                   [](LinksTest& test) {
                     return test.Tool("uncompress -f " + test.Quoted("sticky/a.bz2")) == 0;
                   }},
        OutputName{"tool_compress", "a.bz2",
                   [](LinksTest& test) { WriteBytes(test.Native("sticky/a"), "a"); },
                   [](LinksTest& test) {
                     return test.Tool("compress -f " + test.Quoted("sticky/a")) == 0;
                   }},
        OutputName{"tool_backup", "day.pak.bz2", [](LinksTest&) {},
                   [](LinksTest& test) {
                     return test.Tool("backup -f " + test.Quoted("tree") + " " +
                                      test.Quoted("sticky/day")) == 0;
                   }}),
    [](const auto& row) { return std::string(row.param.label); });

struct ReplacedMode {
  const char* label;
  mode_t before;
  mode_t after;
};

class ReplacedFileModeTest : public LinksTest,
                             public ::testing::WithParamInterface<ReplacedMode> {};

// A file restored over another keeps its permission bits, never setuid,
// setgid or sticky: as root through the export and the tool, and as the
// file's own unprivileged owner.
TEST_P(ReplacedFileModeTest, KeepsThePermissionsButNeverSetIdOrSticky) {
  const ReplacedMode& row = GetParam();
  fs::create_directories(Native("tree"));
  WriteBytes(Native("tree/prog"), "new contents");
  ASSERT_EQ(ExportBackUp("tree", "day"), VORPA_OK);
  const auto restoredMode = [&](const std::string& folder, const std::function<bool()>& restore) {
    fs::create_directories(Native(folder));
    const std::string prog = Native(folder + "/prog").string();
    WriteBytes(prog, "old contents");
    ::chmod(prog.c_str(), row.before);
    struct stat info {};
    if (!restore() || ::stat(prog.c_str(), &info) != 0 || ReadBytes(prog) != "new contents") {
      return mode_t{0};
    }
    return static_cast<mode_t>(info.st_mode & 07777);
  };
  EXPECT_EQ(restoredMode("export", [&] { return ExportRestore("day.pak.bz2", "export") == 0; }),
            row.after);
  EXPECT_EQ(
      restoredMode(
          "tool",
          [&] { return Tool("restore " + Quoted("day.pak.bz2") + " " + Quoted("tool")) == 0; }),
      row.after);
  if (::geteuid() != 0) return;
  fs::create_directories(Native("own"));
  ASSERT_EQ(::chown(Native("own").c_str(), kOtherUser, kOtherUser), 0);
  fs::permissions(Native("day.pak.bz2"), fs::perms::all);
  EXPECT_TRUE(AsUser(kOtherUser, [&] {
    return restoredMode("own/export", [&] {
             return ExportRestore("day.pak.bz2", "own/export") == 0;
           }) == row.after;
  }));
}

INSTANTIATE_TEST_SUITE_P(Modes, ReplacedFileModeTest,
                         ::testing::Values(ReplacedMode{"setuid", 04755, 0755},
                                           ReplacedMode{"setgid", 02775, 0775},
                                           ReplacedMode{"sticky", 01777, 0777},
                                           ReplacedMode{"all_three", 07750, 0750},
                                           ReplacedMode{"private", 0600, 0600},
                                           ReplacedMode{"group_readable", 0640, 0640}),
                         [](const auto& row) { return std::string(row.param.label); });

}  // namespace
}  // namespace vorpa::test

VORPA_END_IGNORING_GCC_RESTRICT
