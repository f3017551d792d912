// Where the Win32 backend legitimately differs from POSIX: share modes the
// OS enforces against every handle, the temporary folder of GetTempPathW,
// the ANSI code page, colons and drive letters, and names Win32 would alter.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/beneath_folders.h"
#include "platform/file.h"
#include "platform/filesystem.h"
#include "platform/folder_search.h"
#include "platform/path.h"
#include "platform/replacing_file.h"
#include "platform/text.h"
#include "support/scratch_folder.h"

namespace vorpa::platform {
namespace {

using test::ReadBytes;
using test::WriteBytes;

class Win32PlatformTest : public test::ScratchTest {};

HANDLE OpenWithTheApi(const std::u16string& path, DWORD access) {
  return ::CreateFileW(reinterpret_cast<const wchar_t*>(path.c_str()), access,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
}

TEST_F(Win32PlatformTest, ShareModeNoneIsEnforcedByTheOsAgainstEveryOtherHandle) {
  WriteBytes(Native("f"), "kept");
  CFile holder;
  ASSERT_TRUE(holder.OpenForReading(Path("f"), ShareMode::kNone));
  const HANDLE other = OpenWithTheApi(Path("f"), GENERIC_READ);
  EXPECT_EQ(other, INVALID_HANDLE_VALUE) << "not even a reader outside the library";
  EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  if (other != INVALID_HANDLE_VALUE) ::CloseHandle(other);
  holder.Close();
  EXPECT_EQ(ReadBytes(Native("f")), "kept");
}

TEST_F(Win32PlatformTest, ATargetThatIsBeingReadIsNeverTruncatedAndGivesTheSharingError) {
  WriteBytes(Native("f"), "source");
  CFile reader, writer;
  ASSERT_TRUE(reader.OpenForReading(Path("f"), ShareMode::kRead));
  EXPECT_FALSE(writer.CreateForWriting(Path("f"), ShareMode::kReadWrite));
  EXPECT_EQ(writer.LastOpenError(), ERROR_SHARING_VIOLATION);
  reader.Close();
  EXPECT_EQ(ReadBytes(Native("f")), "source");
}

// MoveFileExW replaces a file and refuses what the OS protects: a read-only
// file, and one that another handle holds without letting it be deleted.
TEST_F(Win32PlatformTest, TheReplacingRenameReplacesAFileAndFailsCleanlyOnAProtectedOne) {
  WriteBytes(Native("plain"), "old");
  CReplacingFile replacing;
  ASSERT_TRUE(replacing.Create(Path("plain"), ShareMode::kReadWrite));
  replacing.Write("new", 3);
  replacing.Commit();
  EXPECT_EQ(ReadBytes(Native("plain")), "new");

  WriteBytes(Native("read-only"), "kept");
  const std::u16string readOnlyPath = Path("read-only");
  const auto* readOnly = reinterpret_cast<const wchar_t*>(readOnlyPath.c_str());
  ASSERT_TRUE(::SetFileAttributesW(readOnly, FILE_ATTRIBUTE_READONLY));
  CReplacingFile refused;
  EXPECT_FALSE(refused.Create(Path("read-only"), ShareMode::kReadWrite));
  ::SetFileAttributesW(readOnly, FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(ReadBytes(Native("read-only")), "kept");

  // A holder that lets writers in but not a rename over the file: refused
  // before anything is written when it is there first, at the rename when
  // it comes later.
  WriteBytes(Native("held"), "kept");
  HANDLE holder = OpenWithTheApi(Path("held"), GENERIC_READ);  // no FILE_SHARE_DELETE
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  CReplacingFile early;
  EXPECT_FALSE(early.Create(Path("held"), ShareMode::kReadWrite));
  EXPECT_EQ(early.LastOpenError(), ERROR_SHARING_VIOLATION);
  ::CloseHandle(holder);
  CReplacingFile late;
  ASSERT_TRUE(late.Create(Path("held"), ShareMode::kReadWrite));
  holder = OpenWithTheApi(Path("held"), GENERIC_READ);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  late.Write("new", 3);
  EXPECT_THROW(late.Commit(), CFileException) << "the holder keeps its file";
  ::CloseHandle(holder);
  EXPECT_EQ(ReadBytes(Native("held")), "kept");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_folder), {}), 3)
      << "no temporary file left";
}

// A file another program holds without sharing: the open fails with the
// system's own reason, never as an empty file. (Wine does not enforce
// byte-range locks on reads, so a locked range cannot be shown here.)
TEST_F(Win32PlatformTest, AFileHeldWithoutSharingFailsItsOpenWithTheSystemsReason) {
  WriteBytes(Native("held"), "contents");
  const std::u16string heldPath = Path("held");
  const HANDLE holder =
      ::CreateFileW(reinterpret_cast<const wchar_t*>(heldPath.c_str()),
                    GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  CFile reader;
  EXPECT_FALSE(reader.OpenForReading(heldPath, ShareMode::kRead));
  EXPECT_EQ(reader.LastOpenError(), ERROR_SHARING_VIOLATION);
  ::CloseHandle(holder);
}

TEST_F(Win32PlatformTest, TheTemporaryFolderIsGetTempPathWsAnswer) {
  wchar_t buffer[MAX_PATH + 1] = {};
  const DWORD length = ::GetTempPathW(MAX_PATH + 1, buffer);
  ASSERT_GT(length, 0u);
  EXPECT_EQ(GetTempFolder(), std::u16string(reinterpret_cast<const char16_t*>(buffer), length));
}

TEST_F(Win32PlatformTest, PrivateTemporaryFoldersAreNewGetTempFileNameStyleFolders) {
  const std::u16string first = CreatePrivateTempFolder();
  const std::u16string second = CreatePrivateTempFolder();
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  EXPECT_NE(first, second);
  EXPECT_EQ(first.rfind(GetTempFolder(), 0), 0u) << "inside the temporary folder";
  const std::u16string name = FileNameOf(first.substr(0, first.size() - 1));
  EXPECT_EQ(name.substr(0, 3), u"vrp");
  EXPECT_EQ(name.substr(name.size() - 4), u".tmp");
  FileStatus status;
  EXPECT_TRUE(GetFileStatus(first, status) && status.bIsFolder);
  EXPECT_TRUE(RemoveFolder(first));
  EXPECT_TRUE(RemoveFolder(second));
}

TEST_F(Win32PlatformTest, EightBitStringsUseTheAnsiCodePage) {
  std::string bytes;
  for (int b = 0x20; b <= 0xFF; ++b) bytes += static_cast<char>(b);
  wchar_t expected[256] = {};
  const int length =
      ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), expected, 256);
  EXPECT_EQ(AnsiToWide(bytes), std::u16string(reinterpret_cast<const char16_t*>(expected),
                                              static_cast<std::size_t>(length)));
  if (::GetACP() == 1252) {
    EXPECT_EQ(AnsiToWide("\x80"), u"\u20AC");
  }
}

TEST_F(Win32PlatformTest, AColonIsPathSyntaxOnWindows) {
  EXPECT_TRUE(ColonIsPathSyntax());
  EXPECT_EQ(FileNameOf(u"C:\\Daten\\10:30.txt"), u"30.txt");
  EXPECT_EQ(FileNameOf(u"C:bericht.txt"), u"bericht.txt");
  EXPECT_EQ(FileNameOf(u"a/b\\c"), u"c");
}

TEST_F(Win32PlatformTest, FullPathsCarryTheDriveAndResolveLevels) {
  const std::u16string full = FullPathOf(u"\\a\\b\\..\\c\\.\\d.txt");
  ASSERT_GE(full.size(), 3u);
  EXPECT_EQ(full.substr(1), u":\\a\\c\\d.txt");
  EXPECT_EQ(FullPathOf(u"C:/x/y/"), u"C:\\x\\y\\");
}

TEST_F(Win32PlatformTest, LevelsThatWin32WouldRenameAreRefusedBeneathATarget) {
  std::filesystem::create_directory(Native("target"));
  for (const char16_t* relative : {u"name.", u"name ", u"...\\x", u"sub.\\x", u"a:stream"}) {
    CReplacingFile file;
    EXPECT_FALSE(file.CreateBeneath(Path("target"), relative, ShareMode::kReadWrite))
        << std::string(relative, relative + std::char_traits<char16_t>::length(relative));
    EXPECT_FALSE(CreateFolderBeneath(Path("target"), relative));
  }
  EXPECT_TRUE(std::filesystem::is_empty(Native("target")));
  CReplacingFile fine;
  EXPECT_TRUE(fine.CreateBeneath(Path("target"), u"..a", ShareMode::kReadWrite));
  fine.Commit();
  EXPECT_TRUE(std::filesystem::exists(Native("target/..a")));
}

// A symbolic link is a link to the walk, whatever it leads to, and no file
// to open beneath a folder. Where the file system shows links as what they
// lead to (no reparse point to see), there is nothing to tell apart.
TEST_F(Win32PlatformTest, SymbolicLinksAreListedAsLinksAndNeverOpenedBeneathAFolder) {
  WriteBytes(Native("target.txt"), "target");
  const std::u16string link = Path("link.txt");
  const auto* native = reinterpret_cast<const wchar_t*>(link.c_str());
  const std::u16string target = Path("target.txt");
  if (!::CreateSymbolicLinkW(native, reinterpret_cast<const wchar_t*>(target.c_str()), 0x2)) {
    GTEST_SKIP() << "no symbolic link can be made here";
  }
  const DWORD attributes = ::GetFileAttributesW(native);
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    GTEST_SKIP() << "this file system shows the link as what it leads to";
  }
  CFolderSearch search;
  ASSERT_TRUE(search.Start(Path("")));
  FolderItem item;
  bool bListed = false;
  while (search.Next(item)) {
    if (item.strName != u"link.txt") continue;
    bListed = true;
    EXPECT_TRUE(item.bIsLink);
    EXPECT_FALSE(item.bIsFolder);
    EXPECT_EQ(item.leadsTo, LinkLeadsTo::kFile);
  }
  EXPECT_TRUE(bListed);
  CFile file;
  EXPECT_FALSE(file.OpenBeneathForReading(Path(""), u"link.txt", ShareMode::kRead));
  CBeneathFolders held(Path(""));
  EXPECT_FALSE(file.OpenBeneathForReading(held, u"link.txt", ShareMode::kRead));
  EXPECT_TRUE(file.LastOpenMetNoFile());
  EXPECT_TRUE(file.OpenBeneathForReading(held, u"link.txt", ShareMode::kRead, LinkRule::kFollow));
}

}  // namespace
}  // namespace vorpa::platform
