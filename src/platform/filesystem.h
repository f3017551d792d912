// File system operations by path, without opening anything.
#pragma once

#include <cstdint>
#include <string>

namespace vorpa::platform {

struct FileStatus {
  std::uint64_t nSize = 0;
  bool bIsFolder = false;
  bool bIsSpecial = false;   // a pipe, a device, a socket: no file to open twice
  std::uint32_t nLinks = 1;  // names the file has (hard links); 1 where the platform tells none
  // Seconds since 1970-01-01 UTC; 0 where the platform reports none.
  std::int64_t nCreationTime = 0;
  std::int64_t nLastWriteTime = 0;
  std::int64_t nLastAccessTime = 0;
  std::uint32_t nLastWriteNanoseconds = 0;
  std::uint32_t nLastAccessNanoseconds = 0;
  // Which file it is: its device (volume) and its number there; 0 where the
  // platform tells none.
  std::uint64_t nDevice = 0;
  std::uint64_t nFileIndex = 0;
};

// Whether both statuses are of one file, unchanged: the same file, size and
// last-write time. A status without a file number never matches.
bool IsSameUnchangedFile(const FileStatus& seen, const FileStatus& now);

bool GetFileStatus(const std::u16string& path, FileStatus& status);
bool RemoveFile(const std::u16string& path);
bool CreateFolder(const std::u16string& path);
// The same; on failure `osError` holds the system's error, for a message.
bool CreateFolder(const std::u16string& path, int& osError);
bool RemoveFolder(const std::u16string& path);

// Creates the last level of `relative` inside `folder`. Every level of
// `relative` is resolved beneath `folder` without following links and
// without "." or ".." levels; false when one would lead elsewhere, when the
// parent is missing, or when the level exists already.
bool CreateFolderBeneath(const std::u16string& folder, const std::u16string& relative);

// The current user's temporary folder, ending with a separator.
std::u16string GetTempFolder();

// A new folder, private to this user, inside the temporary folder; empty on
// failure. Ends with a separator. It is a live temporary path until
// RemovePrivateTempFolder.
std::u16string CreatePrivateTempFolder();
// Removes the temporary files and staged folders (with all they hold) in
// `folder` (not below it) that a process left which no longer runs
// (killed before it could remove them), where the system can tell; those
// of running processes stay. Raises nothing.
void RemoveAbandonedTemporaryFiles(const std::u16string& folder);
// Removes such a folder with all it holds.
void RemovePrivateTempFolder(const std::u16string& folder);

// A new, empty file of a temporary name (see temporary_name.h) in `folder`
// (empty: the current folder), created exclusively; its full path, or empty
// on failure. It is a live temporary path until RemoveTemporaryFile.
std::u16string ReserveTemporaryFile(const std::u16string& folder);
// Removes such a file; false (and the file left) when the system refuses.
bool RemoveTemporaryFile(const std::u16string& path);

enum class BeneathKind {
  kMissing,
  kRegularFile,
  kOther,    // a folder, a link, a pipe, a device; or no status to be had
  kOutside,  // a level is a link or no folder, or the path cannot name a file there
};

// What lies at `relative` inside `folder`, resolved as the extraction does
// (beneath `folder`, no link followed), by status alone: nothing is opened.
// `status` is filled where the kind is kRegularFile or kOther.
BeneathKind InspectBeneath(const std::u16string& folder, const std::u16string& relative,
                           FileStatus& status);

// Whether FlushFileSystemOf can stand in for a flush per file (POSIX:
// syncfs). Where it cannot, deferred flushes happen per file all the same.
bool CanFlushFileSystem();
// Writes everything cached for the file system that holds `folder` to disk.
// False when it fails (or the platform cannot).
bool FlushFileSystemOf(const std::u16string& folder);

}  // namespace vorpa::platform
