// The folder walk: which files become entries, with which relative folders,
// the notifications, the failures that stop it, and links.
#include <sys/stat.h>

#include <algorithm>
#include <map>

#include <gtest/gtest.h>

#include "notify/notifications.h"
#include "package/tar_archive.h"
#include "platform/beneath_folders.h"
#include "platform/file.h"
#include "platform/filesystem.h"
#include "platform/folder_search.h"
#include "platform/path.h"
#include "platform/text.h"
#include "support/recording_window.h"
#include "support/scratch_folder.h"

namespace vorpa::test {
namespace {

namespace fs = std::filesystem;

// Packs small folder trees from the scratch folder with CTarArchive::AddFolder and compares the
// outcome with what lies on the disk. MakeTree builds the usual tree and AddFolder walks it.
// Entries then reads what the archive holds, while Added reads what the recording window was told,
// so a test can hold the two against each other. The window has to listen before a walk starts, or
// its notifications are lost. Some tests go one level lower and drive the folder search and the
// opening beneath a held folder themselves, where a swapped link can be staged between two steps.
class FolderWalkTest : public ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    m_window.ListenToAll();
  }

  // Four files at three depths, one of them empty with a leading dot. The 10000 bytes of mid.txt
  // serve a later test as proof that it opened this file and no other.
  void MakeTree() {
    fs::create_directories(Native("tree/sub/deeper"));
    // No file lies below "empty", so a walk gets no entry from it.
    fs::create_directories(Native("tree/empty/emptier"));
    WriteBytes(Native("tree/top.txt"), "top");
    WriteBytes(Native("tree/.hidden"), "");
    WriteBytes(Native("tree/sub/mid.txt"), SampleText(10000));
    WriteBytes(Native("tree/sub/deeper/low.txt"), "low");
  }

  // Relative folder plus name of every entry, sorted: the search's order is
  // the platform's.
  static std::vector<std::u16string> Entries(const CTarArchive& archive) {
    std::vector<std::u16string> entries;
    for (int i = 0; i < archive.GetCount(); ++i) {
      // A folder that is not empty ends in a backslash, so joining the two gives "sub\\mid.txt"; a
      // file of the top folder has an empty folder and gives its bare name.
      entries.push_back(archive.GetAt(i).GetFolder() + archive.GetAt(i).GetName());
    }
    std::sort(entries.begin(), entries.end());
    return entries;
  }

  // Keeps the order in which the notifications came, so that it can be compared index by index
  // with the archive, which Entries, being sorted, cannot.
  std::vector<std::u16string> Added() const {
    std::vector<std::u16string> names;
    for (const auto& r : m_window.OfKind(WM_TAR_FILE_ADDED)) names.push_back(r.text);
    return names;
  }

  CRecordingWindow m_window;
};

TEST_F(FolderWalkTest, WithoutRecursionOnlyTheFolderItself) {
  MakeTree();
  CTarArchive archive;
  ASSERT_TRUE(archive.AddFolder(Path("tree"), false, 0));
  EXPECT_EQ(Entries(archive), (std::vector<std::u16string>{u".hidden", u"top.txt"}));
  // The base folder is kept with backslashes and a closing one, though the call above gave
  // neither, so the expected text is converted first.
  std::u16string base = Path("tree/");
  std::replace(base.begin(), base.end(), u'/', u'\\');
  EXPECT_EQ(archive.GetBaseFolder(), base);
}

TEST_F(FolderWalkTest, WithRecursionEveryFileWithItsRelativeFolder) {
  MakeTree();
  CTarArchive archive;
  ASSERT_TRUE(archive.AddFolder(Path("tree"), true, 0));
  EXPECT_EQ(Entries(archive), (std::vector<std::u16string>{u".hidden", u"sub\\deeper\\low.txt",
                                                           u"sub\\mid.txt", u"top.txt"}));
  // One notification per entry, after its capture, with the bare name.
  std::vector<std::u16string> names;
  // Both lists stay unsorted: a notification that is missing, doubled or out of turn makes them
  // differ.
  for (int i = 0; i < archive.GetCount(); ++i) names.push_back(archive.GetAt(i).GetName());
  EXPECT_EQ(Added(), names);
}

TEST_F(FolderWalkTest, SubFoldersComeWhereTheSearchReportsThem) {
  MakeTree();
  CTarArchive archive;
  ASSERT_TRUE(archive.AddFolder(Path("tree"), true, 0));
  // Depth first: the entries of one folder stand together.
  std::vector<std::u16string> folders;
  for (int i = 0; i < archive.GetCount(); ++i) {
    const auto& folder = archive.GetAt(i).GetFolder();
    // Only a change of folder adds an element. A list of "", "sub\\", "" would mean that the top
    // folder's entries were split, and its count below would reach 2.
    if (folders.empty() || folders.back() != folder) folders.push_back(folder);
  }
  std::map<std::u16string, int> seen;
  for (const auto& folder : folders) EXPECT_EQ(++seen[folder], 1) << "split folder";
}

TEST_F(FolderWalkTest, SlashesAndATrailingSeparatorMeanTheSameFolder) {
  MakeTree();
  std::u16string backslashed = Path("tree");
  // Turns every separator, those of the scratch folder's own path included, so this call gets no
  // slash at all.
  std::replace(backslashed.begin(), backslashed.end(), u'/', u'\\');
  CTarArchive slashed;
  CTarArchive other;
  ASSERT_TRUE(slashed.AddFolder(Path("tree/"), true, 0));
  ASSERT_TRUE(other.AddFolder(backslashed, true, 0));
  EXPECT_EQ(Entries(slashed), Entries(other));
  // One path came with a closing separator and one without; both must end in a single backslash.
  EXPECT_EQ(slashed.GetBaseFolder(), other.GetBaseFolder());
}

TEST_F(FolderWalkTest, DoubleSeparatorsAreRefusedBeforeAnySearch) {
  MakeTree();
  // A doubled separator is refused in the middle, mixed, at the start and at the end, while a
  // single one at the end is accepted. The refusal gives false, unlike a folder that is missing,
  // which gives true.
  for (const std::u16string& path :
       {Path("tree") + u"\\\\sub", Path("tree") + u"//sub", Path("tree") + u"/\\sub",
        std::u16string(u"\\\\server\\share"), Path("tree") + u"\\\\"}) {
    CTarArchive archive;
    EXPECT_FALSE(archive.AddFolder(path, true, 0));
    EXPECT_EQ(archive.GetCount(), 0);
  }
  // The window outlives the archives of the loop, so one look covers all the paths.
  EXPECT_TRUE(Added().empty());
}

TEST_F(FolderWalkTest, NoFilesAndNoFolderGiveTrueAndNothing) {
  fs::create_directories(Native("hollow/a/b"));
  for (const char* folder : {"hollow", "missing"}) {
    CTarArchive archive;
    // A missing folder counts as one without files, so true does not prove that the folder exists.
    ASSERT_TRUE(archive.AddFolder(Path(folder), true, 0));
    EXPECT_EQ(archive.GetCount(), 0);
    ASSERT_TRUE(archive.SaveToFile(Path("out.pak")));
    // Twelve header bytes and four for the count of zero.
    EXPECT_EQ(fs::file_size(Native("out.pak")), 16u);
  }
}

TEST_F(FolderWalkTest, AFileThatCannotBeCapturedStopsTheWalk) {
  MakeTree();
  platform::CFile writer;
  // This open writer is what makes the capture of mid.txt fail, although it shares reading and
  // writing itself. It has to stay open until AddFolder has returned.
  ASSERT_TRUE(writer.CreateForWriting(Path("tree/sub/mid.txt"), platform::ShareMode::kReadWrite));
  CTarArchive archive;
  EXPECT_FALSE(archive.AddFolder(Path("tree"), true, 0));
  // What came before stays; the failed entry is gone and was never announced.
  ASSERT_EQ(Added().size(), static_cast<std::size_t>(archive.GetCount()));
  // How many entries came before mid.txt depends on the search order, so no number is expected,
  // only that archive and notifications agree.
  for (int i = 0; i < archive.GetCount(); ++i) {
    EXPECT_NE(archive.GetAt(i).GetName(), u"mid.txt");
    EXPECT_EQ(Added()[static_cast<std::size_t>(i)], archive.GetAt(i).GetName());
    EXPECT_NE(archive.GetAt(i).GetData(), nullptr);
  }
}

TEST_F(FolderWalkTest, AnUnreadableSubFolderIsPassedOver) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every folder";
  MakeTree();
  fs::permissions(Native("tree/sub"), fs::perms::none);
  CTarArchive archive;
  // A sub-folder that cannot be listed is left out and the result stays true, whereas a file that
  // cannot be captured ends the walk. EXPECT and not ASSERT, since a fatal failure would return
  // here and leave the folder without its permissions.
  EXPECT_TRUE(archive.AddFolder(Path("tree"), true, 0));
  fs::permissions(Native("tree/sub"), fs::perms::owner_all);
  EXPECT_EQ(Entries(archive), (std::vector<std::u16string>{u".hidden", u"top.txt"}));
}

// Links to folders, to files and to nowhere alike: neither entered nor
// read, and none stops the walk.
TEST_F(FolderWalkTest, LinksAreNeverFollowedWhateverTheyLeadTo) {
  MakeTree();
  // Followed, this link would lead the walk round through sub/loop/sub/loop. "up" below makes a
  // second circle, as its relative target counts from the folder the link lies in.
  fs::create_directory_symlink(Native("tree"), Native("tree/sub/loop"));
  fs::create_directory_symlink("..", Native("tree/sub/deeper/up"));
  fs::create_symlink(Native("tree/top.txt"), Native("tree/sub/top-link"));
  fs::create_symlink("top.txt", Native("tree/relative-link"));
  fs::create_symlink(Native("nowhere"), Native("tree/sub/dangling"));
  CTarArchive archive;
  ASSERT_TRUE(archive.AddFolder(Path("tree"), true, 0));
  EXPECT_EQ(Entries(archive), (std::vector<std::u16string>{u".hidden", u"sub\\deeper\\low.txt",
                                                           u"sub\\mid.txt", u"top.txt"}));
  EXPECT_EQ(Added().size(), 4u);
}

// A sub-folder is listed from the folder that listed it: one that became a
// link since is not entered, though the walk is past the check of its kind.
TEST_F(FolderWalkTest, ASubFolderSwappedForALinkAfterItWasListedIsNotEntered) {
  MakeTree();
  platform::CFolderSearch top;
  ASSERT_TRUE(top.Start(Path("tree")));
  // The folder moves and a link takes its name, so "sub" still leads to the same files. Only the
  // link itself can then be the reason for a refusal.
  fs::rename(Native("tree/sub"), Native("sub-moved"));
  fs::create_directory_symlink(Native("sub-moved"), Native("tree/sub"));
  platform::CFolderSearch sub;
  EXPECT_FALSE(sub.StartBeneath(top, u"sub", platform::LinkRule::kNeverFollow));
  // The control: the link does lead to a folder that can be listed, so the refusal above came from
  // the rule alone.
  EXPECT_TRUE(sub.StartBeneath(top, u"sub", platform::LinkRule::kFollow));
  EXPECT_TRUE(sub.StartBeneath(top, u"empty", platform::LinkRule::kNeverFollow));
}

// What is at a path beneath a folder and is no regular file (a link, a
// pipe, a folder, or a link or file on the way) is told apart from a file
// that cannot be opened; nothing waits for a pipe's writer.
TEST_F(FolderWalkTest, OpeningBeneathTellsWhatIsNoFileFromWhatFails) {
  MakeTree();
  fs::create_symlink(Native("tree/top.txt"), Native("tree/link"));
  fs::create_directory_symlink(Native("tree/sub"), Native("tree/sub-link"));
  ASSERT_EQ(::mkfifo(Native("tree/pipe").c_str(), 0600), 0);
  platform::CBeneathFolders held(Path("tree"));
  for (const char16_t* noFile :
       {u"link", u"pipe", u"sub", u"sub-link\\mid.txt", u"top.txt\\below"}) {
    // A new object for each path, so that no answer is left over from the round before.
    platform::CFile file;
    EXPECT_FALSE(file.OpenBeneathForReading(held, noFile, platform::ShareMode::kRead));
    EXPECT_TRUE(file.LastOpenMetNoFile()) << platform::Utf16ToUtf8Lossy(noFile);
  }
  platform::CFile missing;
  EXPECT_FALSE(missing.OpenBeneathForReading(held, u"gone", platform::ShareMode::kRead));
  // Both kinds of failure return false; only this query tells a missing name from something that
  // is no regular file.
  EXPECT_FALSE(missing.LastOpenMetNoFile());
  platform::CFile followed;
  // The same path was refused in the loop, where no rule was given; kFollow lets the open pass
  // through the link.
  ASSERT_TRUE(followed.OpenBeneathForReading(held, u"sub-link\\mid.txt", platform::ShareMode::kRead,
                                             platform::LinkRule::kFollow));
  platform::FileStatus status;
  ASSERT_TRUE(followed.GetStatus(status));
  EXPECT_EQ(status.nSize, 10000u);
  EXPECT_NE(status.nFileIndex, 0u);
}

TEST_F(FolderWalkTest, PipesAndSocketsHoldNoFileAndArePassedOver) {
  MakeTree();
  ASSERT_EQ(::mkfifo(Native("tree/pipe").c_str(), 0600), 0);
  CTarArchive archive;
  ASSERT_TRUE(archive.AddFolder(Path("tree"), false, 0));  // would hang if it opened the pipe
  // The pipe is passed over, not failed: the walk returns true and the two regular files are
  // there.
  EXPECT_EQ(Entries(archive), (std::vector<std::u16string>{u".hidden", u"top.txt"}));
}

TEST_F(FolderWalkTest, ANameThatIsNoValidUtf8CannotBePacked) {
  MakeTree();
  // The byte FF occurs in no UTF-8 sequence, so this name has no UTF-16 form to store. The hex
  // escape ends at the dot, which is no hex digit.
  WriteBytes(Native("tree/bad\xFF.txt"), "x");
  CTarArchive archive;
  EXPECT_FALSE(archive.AddFolder(Path("tree"), false, 0));
  EXPECT_EQ(Added().size(), static_cast<std::size_t>(archive.GetCount()));
}

TEST_F(FolderWalkTest, ColonsAndOtherCharactersKeepTheirNames) {
  if (platform::ColonIsPathSyntax()) GTEST_SKIP() << "a colon cannot stand in a name here";
  // MakeTree is not called, so the one file below is the only entry expected.
  fs::create_directories(Native("tree/10:30"));
  WriteBytes(Native("tree/10:30/Größe €.txt"), "x");
  CTarArchive archive;
  ASSERT_TRUE(archive.AddFolder(Path("tree"), true, 0));
  EXPECT_EQ(Entries(archive), (std::vector<std::u16string>{u"10:30\\Größe €.txt"}));
}

TEST_F(FolderWalkTest, SavedAndLoadedTheEntriesAreEqual) {
  MakeTree();
  WriteBytes(Native("tree/sub/big.bin"), SampleText(300000));
  CTarArchive packed;
  ASSERT_TRUE(packed.AddFolder(Path("tree"), true, 0));
  ASSERT_TRUE(packed.SaveToFile(Path("tree.pak")));
  CTarArchive loaded;
  ASSERT_TRUE(loaded.LoadFromFile(Path("tree.pak")));
  ASSERT_EQ(loaded.GetCount(), packed.GetCount());
  for (int i = 0; i < packed.GetCount(); ++i) {
    const CTarEntry& a = packed.GetAt(i);
    const CTarEntry& b = loaded.GetAt(i);
    EXPECT_EQ(a.GetName(), b.GetName());
    EXPECT_EQ(a.GetFolder(), b.GetFolder());
    EXPECT_EQ(a.GetSize(), b.GetSize());
    EXPECT_EQ(a.GetTimeCreated(), b.GetTimeCreated());
    EXPECT_EQ(a.GetTimeModified(), b.GetTimeModified());
    EXPECT_EQ(a.GetTimeAccessed(), b.GetTimeAccessed());
    // The size is signed, and a negative one would turn into a huge length in the conversion
    // below.
    ASSERT_GE(a.GetSize(), 0);
    const auto size = static_cast<std::size_t>(a.GetSize());
    // An entry of size 0, such as .hidden, has a null pointer once loaded, so its data is not
    // compared.
    EXPECT_TRUE(size == 0 || std::equal(a.GetData(), a.GetData() + size, b.GetData()));
  }

  // And restored below another folder, the tree comes back as it was.
  fs::create_directory(Native("restored"));
  for (int i = 0; i < loaded.GetCount(); ++i) {
    ASSERT_TRUE(loaded.GetAt(i).Extract(Path("restored"), true));
  }
  EXPECT_FALSE(fs::exists(Native("restored/empty"))) << "empty sub-folders leave no trace";
  // diff returns 0 only if names and bytes agree in both trees; the folder that a package cannot
  // carry is left out by name.
  EXPECT_EQ(Shell("diff -r -x empty '" + Native("tree").string() + "' '" +
                  Native("restored").string() + "' > /dev/null"),
            0);
}

}  // namespace
}  // namespace vorpa::test
