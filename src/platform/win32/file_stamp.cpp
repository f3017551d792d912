/*
 * Carries last-write and last-access times from one file to another. ReadFileStamp takes them from
 * an open file; the Apply functions set them on an open file or on a path, and both ways end in
 * SetTimes. Times are converted between FILETIME and seconds with nanoseconds since 1970 on the
 * way in and out. Creation time is neither read nor set.
 */
#include <memory>

#include "platform/file_stamp.h"
#include "platform/win32/win32_api.h"
#include "platform/win32/win32_handle.h"

namespace vorpa::platform {

struct FileStampBackend {
  static HANDLE Handle(const CFile& file) { return reinterpret_cast<HANDLE>(file.m_hFile); }
};

namespace {

// FILETIME counts 100 ns since 1601-01-01 UTC.
constexpr std::int64_t kTicksPerSecond = 10'000'000;
constexpr std::int64_t kSecondsFrom1601To1970 = 11'644'473'600;

// The split is made on the count from 1601, so the nanoseconds stay non-negative before 1970 too:
// half a second before 1970 becomes -1 s and 500,000,000 ns.
FileTime FromFiletime(const FILETIME& time) {
  const auto ticks =
      static_cast<std::int64_t>((std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime);
  const std::int64_t since1601 = ticks / kTicksPerSecond;
  return {since1601 - kSecondsFrom1601To1970,
          static_cast<std::uint32_t>((ticks % kTicksPerSecond) * 100)};
}

FILETIME ToFiletime(const FileTime& time) {
  // What is finer than a tick is dropped: 250 ns becomes 2 ticks.
  const auto ticks = static_cast<std::uint64_t>(
      (time.nSeconds + kSecondsFrom1601To1970) * kTicksPerSecond + time.nNanoseconds / 100);
  return {static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
}

bool SetTimes(HANDLE handle, const FileTimes& times) {
  FILETIME write{};
  FILETIME access{};
  if (times.lastWrite) write = ToFiletime(*times.lastWrite);
  if (times.lastAccess) access = ToFiletime(*times.lastAccess);
  // A null pointer leaves that time of the file as it is.
  return ::SetFileTime(handle, nullptr, times.lastAccess ? &access : nullptr,
                       times.lastWrite ? &write : nullptr) != 0;
}

}  // namespace

bool ReadFileStamp(const CFile& file, FileStamp& stamp) {
  FILETIME write{};
  FILETIME access{};
  // Turns away pipes and consoles; a false return leaves `stamp` untouched.
  if (::GetFileType(FileStampBackend::Handle(file)) != FILE_TYPE_DISK) return false;
  if (::GetFileTime(FileStampBackend::Handle(file), nullptr, &access, &write) == 0) return false;
  stamp.times.lastWrite = FromFiletime(write);
  stamp.times.lastAccess = FromFiletime(access);
  stamp.mode.reset();  // no permission bits to carry
  return true;
}

bool ApplyFileTimes(const CFile& file, const FileTimes& times) {
  return SetTimes(FileStampBackend::Handle(file), times);
}

// Sets the times alone; the stamp's mode is ignored.
bool ApplyFileStamp(const CFile& file, const FileStamp& stamp) {
  return ApplyFileTimes(file, stamp.times);
}

bool ApplyFileStampTo(const std::u16string& path, const FileStamp& stamp) {
  const auto native = win32::ToFileSystemPath(path);
  if (!native) return false;
  // Backup semantics let CreateFileW open a folder as well, and SetFileTime needs no more than
  // FILE_WRITE_ATTRIBUTES.
  const HANDLE opened = ::CreateFileW(native->c_str(), FILE_WRITE_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return false;
  const win32::CKernelHandle handle(opened);
  return SetTimes(handle.get(), stamp.times);
}

}  // namespace vorpa::platform
