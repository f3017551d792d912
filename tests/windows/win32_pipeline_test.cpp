// The pipelines where Windows legitimately differs from POSIX: share modes
// the OS enforces against handles outside the library, a colon that is path
// syntax in entry names, and UNC folder paths.
#include <windows.h>

#include <gtest/gtest.h>

#include "interface/pipeline_fixture.h"
#include "notify/notifications.h"
#include "package/tar_archive.h"
#include "platform/file_faults.h"
#include "support/bzip2_reference.h"

namespace vorpa::test {
namespace {

class PipelineOnWindowsTest : public PipelineTest {
 protected:
  // The base class sets up first, then the target folder is added. It starts empty, so a listing
  // of it shows just what a restore wrote.
  void SetUp() override {
    PipelineTest::SetUp();
    std::filesystem::create_directory(Native("target"));
  }
  std::int32_t RestoreInto(const std::u16string& archive) {
    return Restore(archive, Path("target"));
  }
};

// A handle of another program: CreateFileW itself, not the library's CFile.
class CForeignHolder {
 public:
  // The 0 for the share mode makes Windows refuse other opens of the file for reading, writing or
  // deleting while this handle lives. A failed open does not throw, so a test has to ask IsOpen()
  // before it relies on the lock.
  explicit CForeignHolder(const std::filesystem::path& file)
      : m_hFile(::CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)) {}
  ~CForeignHolder() { Close(); }
  // Two copies would close the same handle twice.
  CForeignHolder(const CForeignHolder&) = delete;
  CForeignHolder& operator=(const CForeignHolder&) = delete;
  bool IsOpen() const { return m_hFile != INVALID_HANDLE_VALUE; }
  void Close() {
    if (IsOpen()) ::CloseHandle(m_hFile);
    // Makes a second Close() do nothing, so a test may close early and leave the rest to the
    // destructor.
    m_hFile = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE m_hFile;
};

TEST_F(PipelineOnWindowsTest, AnImageHeldWithoutSharingByAnotherProgramIsKeptByTheOs) {
  // Of another size: its status alone sends it on to the extraction.
  WriteBytes(Native("target/shot.png"), "old, longer");
  CForeignHolder holder(Native("target/shot.png"));
  ASSERT_TRUE(holder.IsOpen());
  EXPECT_EQ(
      RestoreInto(CompressedPackage(Package({FileRecord(u"shot.png", "NEW")}), "day.pak.bz2")),
      VORPA_STEP_4)
      << "of another size, then not writable";
  // The lock shuts out this test's own reading as well, so it has to go before the contents are
  // compared.
  holder.Close();
  EXPECT_EQ(ReadBytes(Native("target/shot.png")), "old, longer");
  EXPECT_EQ(beeps, 1);
  EXPECT_TRUE(TempFolderIsEmpty());
}

TEST_F(PipelineOnWindowsTest, EntryNamesWithAColonAreRefusedAsDrivesOrStreams) {
  // Four ways a colon can get in: a path relative to the current folder of a drive, a stream of a
  // file, a drive root in the folder part, and a stream on a folder. Only the last entry is plain.
  const auto archive = CompressedPackage(Package({
                                             FileRecord(u"c:drive-relative.txt", "x"),
                                             FileRecord(u"notes.txt:hidden", "x"),
                                             FileRecord(u"drive-rooted.txt", "x", u"C:\\"),
                                             FileRecord(u"stream-folder.txt", "x", u"sub:stream\\"),
                                             FileRecord(u"fine.txt", "kept"),
                                         }),
                                         "day.pak.bz2");
  EXPECT_EQ(RestoreInto(archive), VORPA_STEP_4);
  // One beep for each refused entry. The restore goes on past them, so fine.txt is written
  // although the result reports the failed step.
  EXPECT_EQ(beeps, 4);
  EXPECT_EQ(ListFiles(Native("target")), (Listing{{"fine.txt", "kept"}}));
  // The listing covers the target folder only; these two look where the drive paths would have
  // led.
  EXPECT_FALSE(std::filesystem::exists("C:\\drive-rooted.txt"));
  EXPECT_FALSE(std::filesystem::exists("C:drive-relative.txt")) << "in the current folder of C:";
}

TEST_F(PipelineOnWindowsTest, EntryNamesThatAreDeviceNamesAreRefused) {
  // Device names count in any case, with an extension, with a space before the extension ("Com1
  // .log"), and as a folder ("aux\"). COM0 and console only resemble them and must be restored, so
  // five are refused and two kept.
  const auto archive = CompressedPackage(Package({
                                             FileRecord(u"NUL", "lost"),
                                             FileRecord(u"con.txt", "lost"),
                                             FileRecord(u"Com1 .log", "lost"),
                                             FileRecord(u"lpt9", "lost"),
                                             FileRecord(u"data.txt", "lost", u"aux\\"),
                                             FileRecord(u"COM0.txt", "kept"),
                                             FileRecord(u"console.txt", "kept"),
                                         }),
                                         "day.pak.bz2");
  EXPECT_EQ(RestoreInto(archive), VORPA_STEP_4);
  EXPECT_EQ(beeps, 5);
  EXPECT_EQ(ListFiles(Native("target")), (Listing{{"COM0.txt", "kept"}, {"console.txt", "kept"}}));
}

// NTFS holds names the Win32 layer takes for devices; only the "\\?\" form
// of a path reaches them (std::filesystem would open the device).
std::wstring LongPath(const std::filesystem::path& path) { return L"\\\\?\\" + path.wstring(); }

// The "\\?\" prefix turns off the usual path clean-up, so the path must be absolute and use
// backslashes. ASSERT in a helper leaves only the helper; the calling test runs on after a
// failure.
void WriteByLongPath(const std::filesystem::path& path, const std::string& bytes) {
  const HANDLE file = ::CreateFileW(LongPath(path).c_str(), GENERIC_WRITE, 0, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  ::CloseHandle(file);
  // Comes after the handle is closed, since a failing ASSERT returns at once and would leave it
  // open.
  ASSERT_EQ(written, bytes.size());
}

TEST_F(PipelineOnWindowsTest, ASourceFileWithADeviceNameIsStoredWithItsBytesUnderItsName) {
  // "nul.txt" and "NUL" would open the null device, where a read gives no bytes; "trailing." would
  // lose its dot and name another file. The bytes differ from file to file, so a mix-up shows in
  // the comparison.
  const std::vector<std::pair<std::u16string, std::string>> files = {
      {u"nul.txt", "seventeen bytes!!"},
      {u"NUL", "bare"},
      {u"aux.c", "int x;"},
      {u"com1", "port"},
      {u"trailing.", "dot"},
      {u"plain.txt", "plain"}};
  std::filesystem::create_directory(Native("tree"));
  for (const auto& [name, bytes] : files) {
    WriteByLongPath(Native("tree") / std::u16string(name), bytes);
  }
  std::filesystem::create_directory(Native("out"));
  const std::int32_t result = Backup(Path("tree"), Path("out\\day"));
  // The files are removed before the result is asserted, because a failing ASSERT would leave the
  // test with names on disk that ordinary paths cannot reach. That is why the result is kept in a
  // variable first.
  for (const auto& [name, bytes] : files) {
    ::DeleteFileW(LongPath(Native("tree") / std::u16string(name)).c_str());
  }
  ASSERT_EQ(result, VORPA_OK);

  // The archive is unpacked by the reference decompressor, not by the library's own restore, so an
  // error made alike in both directions cannot cancel out here.
  const auto package = DecompressWithReference(Native("out/day.pak.bz2"));
  ASSERT_TRUE(package.has_value());
  WriteBytes(Native("day.pak"), *package);
  CTarArchive archive;
  ASSERT_TRUE(archive.LoadFromFile(Path("day.pak")));
  std::map<std::u16string, std::string> stored;
  for (int i = 0; i < archive.GetCount(); ++i) {
    const CTarEntry& entry = archive.GetAt(i);
    const auto* data = reinterpret_cast<const char*>(entry.GetData());
    // Built from a pointer range, so a zero byte in the data would not cut it short.
    stored[entry.GetName()] = std::string(data, data + entry.GetSize());
    EXPECT_GT(entry.GetTimeModified(), 0) << "the file's own time, not the device's";
  }
  // Comparing whole maps finds missing, extra and renamed entries as well as wrong bytes. The keys
  // are case-sensitive, so "NUL" and "nul.txt" stay as they were stored.
  EXPECT_EQ(stored, (std::map<std::u16string, std::string>(files.begin(), files.end())));
}

// One restore never writes two entries into one file: the later of two
// paths that differ only in case fails, named, and the first keeps its bytes.
TEST_F(PipelineOnWindowsTest, EntriesWhosePathsDifferOnlyInCaseKeepTheFirst) {
  // The whole path is compared, not the folder alone: sub\x meets Sub\x and fails, while sub\y is
  // new and lands in the existing Sub. The umlaut pair, U+00C4 and U+00E4, shows that case is
  // ignored beyond ASCII too.
  const auto archive = CompressedPackage(Package({
                                             FileRecord(u"A.txt", "first A"),
                                             FileRecord(u"x", "first x", u"Sub\\"),
                                             FileRecord(u"\u00C4rger.txt", "first umlaut"),
                                             FileRecord(u"a.txt", "later a"),
                                             FileRecord(u"x", "later x", u"sub\\"),
                                             FileRecord(u"\u00E4rger.txt", "later umlaut"),
                                             FileRecord(u"y", "other file", u"sub\\"),
                                         }),
                                         "day.pak.bz2");
  EXPECT_EQ(RestoreInto(archive), VORPA_STEP_4);
  EXPECT_EQ(beeps, 3);
  EXPECT_EQ(ListFiles(Native("target")), (Listing{{"A.txt", "first A"},
                                                  {"Sub/x", "first x"},
                                                  {"Sub/y", "other file"},
                                                  {"\u00C4rger.txt", "first umlaut"}}));
  // Three entries fail with three beeps, yet there is a single pause of 1000 for the whole
  // restore.
  EXPECT_EQ(pauses, std::vector<std::uint32_t>{1000});
  EXPECT_TRUE(TempFolderIsEmpty());
}

TEST_F(PipelineOnWindowsTest, AUncFolderPathOfAShareThatIsNotThereFailsTheWalk) {
  std::filesystem::create_directory(Native("out"));
  // Both spellings of the double separator have to be taken as a UNC path.
  for (const char16_t* folder : {u"\\\\server\\share", u"//server/share"}) {
    // The walk fails before any output exists, so the folder stays empty and no file is left open.
    // Checking inside the loop shows this for each spelling.
    EXPECT_EQ(Backup(folder, Path("out/day")), VORPA_STEP_2);
    EXPECT_TRUE(std::filesystem::is_empty(Native("out")));
    EXPECT_EQ(platform::OpenFileCount(), 0);
  }
}

}  // namespace
}  // namespace vorpa::test
