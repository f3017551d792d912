// What a file carries beside its contents and the tool keeps when it writes
// one from another: the last-write and access times, and the permission
// bits and owner where the platform has them. Read from and set on an open file, so
// an output gets them before it is put in place.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/file.h"

namespace vorpa::platform {

// Seconds since 1970-01-01 UTC and nanoseconds into that second.
struct FileTime {
  std::int64_t nSeconds = 0;
  std::uint32_t nNanoseconds = 0;
};

struct FileTimes {
  std::optional<FileTime> lastWrite;  // nullopt: left as it is
  std::optional<FileTime> lastAccess;
};

struct FileStamp {
  FileTimes times;
  std::optional<std::uint32_t> mode;  // POSIX permission bits; none on Windows
  // POSIX owner and group: set where the system lets the caller (root may
  // give a file away; others at most change its group to one of theirs).
  std::optional<std::uint32_t> owner;
  std::optional<std::uint32_t> group;
};

// False when the system gives no status for the open file, or when it is
// no regular file (a pipe's or a device's times are no file's to copy).
bool ReadFileStamp(const CFile& file, FileStamp& stamp);

// Sets the times that are given; false when the system refuses. The file
// must not be written afterwards, which would move its last-write time.
bool ApplyFileTimes(const CFile& file, const FileTimes& times);

// Sets the times and, where the platform has them, the permission bits and
// the owner (an owner the system refuses is no failure, as with bzip2).
bool ApplyFileStamp(const CFile& file, const FileStamp& stamp);

// The same for a file the caller does not hold open (an output the
// library's codec wrote).
bool ApplyFileStampTo(const std::u16string& path, const FileStamp& stamp);

}  // namespace vorpa::platform
