// An open file, with the sharing rules the library relies on.
// Opening is a result (false); reading, writing, flushing and closing raise
// CFileException, which only the exports catch.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace vorpa::platform {

class CBeneathFolders;
struct FileStatus;

// Whether opening a file beneath a folder follows symbolic links.
enum class LinkRule {
  kNeverFollow,  // no level may be a link, the file itself included
  kFollow,       // links lead where they point (a backup's --dereference)
};

// What other handles may do with the file while this one is open.
enum class ShareMode {
  kNone,       // nobody else may open it
  kRead,       // others may read, nobody may write
  kReadWrite,  // others may read and write
};

class CFileException : public std::runtime_error {
 public:
  CFileException(const std::string& what, int osError)
      : std::runtime_error(what), m_nOsError(osError) {}
  int OsError() const { return m_nOsError; }

 private:
  int m_nOsError;
};

class CFile {
 public:
  CFile() = default;
  ~CFile();  // closes without raising
  CFile(CFile&& other) noexcept;
  CFile& operator=(CFile&& other) noexcept;
  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;

  // Opens an existing file for reading. False (and the OS error in
  // LastOpenError) when it does not exist, is a folder, or sharing forbids it.
  bool OpenForReading(const std::u16string& path, ShareMode share);

  // Creates a file for writing, replacing any file of that name. A file that
  // another handle keeps writers out of is left untouched: false.
  bool CreateForWriting(const std::u16string& path, ShareMode share);

  // OpenForReading for the regular file `relative` inside `folder`, where
  // every level of `relative` is resolved beneath `folder` without following
  // links (the file itself included) and without "." or ".." levels. A path
  // that would lead out of `folder`, a link, a pipe or a device: false, and
  // nothing waits. (Files are written through CReplacingFile.)
  bool OpenBeneathForReading(const std::u16string& folder, const std::u16string& relative,
                             ShareMode share);
  // The same beneath a folder held for a whole walk. With kFollow links are
  // followed, and still only a regular file is opened, without waiting.
  bool OpenBeneathForReading(CBeneathFolders& folder, const std::u16string& relative,
                             ShareMode share, LinkRule links = LinkRule::kNeverFollow);
  // After a failed OpenBeneathForReading: whether what is there is simply
  // no regular file (a link, a folder, a pipe, a device; or a link or a
  // file where a folder should be), rather than a file that cannot be read.
  bool LastOpenMetNoFile() const { return m_bLastOpenMetNoFile; }

  // A new file without a name inside `folder`, open for reading and
  // writing, private to this process: it goes when it is closed, or when the
  // process dies, whatever kills it.
  bool CreateUnnamed(const std::u16string& folder);

  // A handle of its own on the process's standard input, read from where it
  // stands (a pipe, a terminal, a file), once. Closing it leaves standard
  // input open. Its path is "-".
  bool OpenStandardInput();

  bool IsOpen() const;
  int LastOpenError() const { return m_nLastOpenError; }

  std::uint64_t GetLength() const;
  // The open file's status, asked of the handle; false when the system
  // gives none.
  bool GetStatus(FileStatus& status) const;
  // Moves to `offset` bytes from the start; raises when the file cannot.
  void Seek(std::uint64_t offset);
  // Up to `count` bytes; fewer only at the end of the file, 0 there.
  std::size_t Read(void* buffer, std::size_t count);
  // All `count` bytes or CFileException (a full disk is a failure).
  void Write(const void* buffer, std::size_t count);
  void Flush();
  // Writes `count` bytes of `source`, from its `offset` on, at this file's
  // position (inside the kernel where it can). Raises when either file
  // fails or `source` ends first.
  void CopyFrom(CFile& source, std::uint64_t offset, std::uint64_t count);
  void Close();

  // The full path as resolved when the file was opened, and its last part.
  const std::u16string& GetFilePath() const { return m_strPath; }
  std::u16string GetFileName() const;

 private:
  void Release() noexcept;
  // Each backend's open helpers, private to its file.cpp: they speak the
  // backend's own handles and flags.
  friend struct FileBackend;
  friend struct FileStampBackend;  // file_stamp.h: times and mode of the open file

  std::intptr_t m_hFile = -1;  // fd on POSIX, HANDLE on Win32
  std::u16string m_strPath;
  int m_nLastOpenError = 0;
  bool m_bLastOpenMetNoFile = false;
  struct ShareClaim* m_pClaim = nullptr;  // the backend's record of our sharing
};

}  // namespace vorpa::platform
