#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_stamp.h"
#include "platform/posix/native_path.h"
#include "platform/posix/native_time.h"

namespace vorpa::platform {

struct FileStampBackend {
  static int Descriptor(const CFile& file) { return static_cast<int>(file.m_hFile); }
};

namespace {

using posix::FromTimespec;
using posix::NativeTimes;
using posix::ToNative;

constexpr mode_t kPermissionBits = 07777;

}  // namespace

bool ReadFileStamp(const CFile& file, FileStamp& stamp) {
  struct stat status {};
  if (::fstat(FileStampBackend::Descriptor(file), &status) != 0) return false;
  if (!S_ISREG(status.st_mode)) return false;
  stamp.times.lastWrite = FromTimespec(status.st_mtim);
  stamp.times.lastAccess = FromTimespec(status.st_atim);
  stamp.mode = static_cast<std::uint32_t>(status.st_mode & kPermissionBits);
  stamp.owner = static_cast<std::uint32_t>(status.st_uid);
  stamp.group = static_cast<std::uint32_t>(status.st_gid);
  return true;
}

bool ApplyFileTimes(const CFile& file, const FileTimes& times) {
  const NativeTimes native = ToNative(times);
  return ::futimens(FileStampBackend::Descriptor(file), native.pair) == 0;
}

bool ApplyFileStamp(const CFile& file, const FileStamp& stamp) {
  // The owner before the mode, which a change of owner would clear of its
  // set-user and set-group bits; a refusal leaves the caller's.
  if (stamp.owner && stamp.group) {
    const int refused = ::fchown(FileStampBackend::Descriptor(file), *stamp.owner, *stamp.group);
    static_cast<void>(refused);
  }
  // The mode next: a mode taking away the owner's write permission leaves
  // the times settable all the same (the owner may always set them).
  bool bApplied = true;
  if (stamp.mode) {
    bApplied = ::fchmod(FileStampBackend::Descriptor(file), *stamp.mode & kPermissionBits) == 0;
  }
  return ApplyFileTimes(file, stamp.times) && bApplied;
}

bool ApplyFileStampTo(const std::u16string& path, const FileStamp& stamp) {
  const auto native = posix::ToNativePath(path);
  if (!native) return false;
  if (stamp.owner && stamp.group) {
    const int refused = ::lchown(native->c_str(), *stamp.owner, *stamp.group);
    static_cast<void>(refused);
  }
  bool bApplied = true;
  if (stamp.mode) bApplied = ::chmod(native->c_str(), *stamp.mode & kPermissionBits) == 0;
  const NativeTimes times = ToNative(stamp.times);
  return ::utimensat(AT_FDCWD, native->c_str(), times.pair, 0) == 0 && bApplied;
}

}  // namespace vorpa::platform
