#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_faults.h"
#include "platform/filesystem.h"
#include "platform/path.h"
#include "platform/posix/beneath.h"
#include "platform/posix/native_path.h"
#include "platform/text.h"

namespace vorpa::platform {
namespace {

std::int64_t CreationTime(const std::string& native, std::int64_t lastWrite) {
  struct statx info {};
  if (::statx(AT_FDCWD, native.c_str(), 0, STATX_BTIME, &info) == 0 &&
      (info.stx_mask & STATX_BTIME)) {
    return info.stx_btime.tv_sec;
  }
  return lastWrite;  // not reported: take the last write, as a copy would show
}

bool IsFolder(const std::string& native) {
  struct stat info {};
  return ::stat(native.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

bool GetFileStatus(const std::u16string& path, FileStatus& status) {
  const auto native = posix::ToNativePath(path);
  struct stat info {};
  if (!native || ::stat(native->c_str(), &info) != 0) return false;
  status.nSize = static_cast<std::uint64_t>(info.st_size);
  status.bIsFolder = S_ISDIR(info.st_mode);
  status.nLastWriteTime = info.st_mtim.tv_sec;
  status.nLastAccessTime = info.st_atim.tv_sec;
  status.nCreationTime = CreationTime(*native, status.nLastWriteTime);
  return true;
}

bool RemoveFile(const std::u16string& path) {
  const auto native = posix::ToNativePath(path);
  if (FileOperationFails(FileOperation::kRemove)) return false;
  return native && !IsFolder(*native) && ::unlink(native->c_str()) == 0;
}

bool CreateFolder(const std::u16string& path) {
  const auto native = posix::ToNativePath(path);
  return native && ::mkdir(native->c_str(), 0777) == 0;
}

bool CreateFolderBeneath(const std::u16string& folder, const std::u16string& relative) {
  const auto nativeFolder = posix::ToNativePath(folder);
  const auto nativeRelative = posix::ToNativePath(relative);
  posix::BeneathParent parent;
  return nativeFolder && nativeRelative &&
         posix::OpenParentBeneath(*nativeFolder, *nativeRelative, parent) &&
         ::mkdirat(parent.folder.Get(), parent.strLeaf.c_str(), 0777) == 0;
}

bool RemoveFolder(const std::u16string& path) {
  const auto native = posix::ToNativePath(path);
  return native && ::rmdir(native->c_str()) == 0;
}

std::u16string GetTempFolder() {
  const char* tmpdir = ::getenv("TMPDIR");
  if (tmpdir && *tmpdir && IsFolder(tmpdir)) {
    if (auto folder = posix::FromNativePath(tmpdir)) return WithSeparator(*folder);
  }
  return u"\\tmp\\";
}

std::u16string CreatePrivateTempFolder() {
  const auto base = posix::ToNativePath(GetTempFolder());
  if (!base) return {};
  std::string pattern = *base + "vorpa-XXXXXX";
  if (!::mkdtemp(pattern.data())) return {};  // mkdtemp makes it mode 0700
  const auto folder = posix::FromNativePath(pattern);
  if (!folder) {
    ::rmdir(pattern.c_str());
    return {};
  }
  return WithSeparator(*folder);
}

}  // namespace vorpa::platform
