/*
 * Carries out file and folder operations by path, converting each path to its native form first
 * and giving up when it has none. Temporary names are created and removed through
 * CreateTemporaryPath and FinishTemporaryPath, while leftovers of dead processes are found by the
 * creator number in their names. Whole trees go through RemoveTreeAt, which works from folder
 * descriptors and follows no links. The functions ending in Beneath open the parent folder first
 * and then act on the last name relative to it. Failures are reported by return value, and cleanup
 * is done as far as it can be.
 */
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_faults.h"
#include "platform/filesystem.h"
#include "platform/path.h"
#include "platform/posix/beneath.h"
#include "platform/posix/native_path.h"
#include "platform/posix/stat_status.h"
#include "platform/temporary_name.h"
#include "platform/temporary_paths.h"
#include "platform/text.h"

namespace vorpa::platform {
namespace {

// Follows links, so a link to a folder counts as one. A path that cannot be examined counts as
// none.
bool IsFolder(const std::string& native) {
  struct stat info {};
  return ::stat(native.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Removes `name` inside `folder` and, when it is a folder, all it holds.
// Nothing is followed: a link is removed, not what it points at.
void RemoveTreeAt(int folder, const char* name) {
  // Tried as a file first: Linux answers EISDIR for a folder, POSIX names EPERM. Any other error,
  // such as a name already gone, ends the work here.
  if (::unlinkat(folder, name, 0) == 0 || (errno != EISDIR && errno != EPERM)) return;
  // Should the name have become a link since the unlinkat, O_NOFOLLOW makes this fail instead of
  // emptying the folder it points at.
  const int fd = ::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  // On success the stream owns fd, and closedir closes it; it stays usable for the recursion
  // meanwhile. Each level keeps one descriptor open, so the depth reached is bounded by the
  // descriptor limit.
  if (DIR* listing = ::fdopendir(fd)) {
    while (const dirent* entry = ::readdir(listing)) {
      const std::string_view level = entry->d_name;
      // Without this test the recursion would enter the same folder again through "." and climb
      // out of the tree through "..".
      if (level != "." && level != "..") RemoveTreeAt(fd, entry->d_name);
    }
    ::closedir(listing);
  } else {
    ::close(fd);
  }
  ::unlinkat(folder, name, AT_REMOVEDIR);
}

}  // namespace

namespace backend {

std::uint32_t CurrentProcessId() { return static_cast<std::uint32_t>(::getpid()); }

void RemoveTemporaryPath(const std::u16string& path, TemporaryKind kind) {
  const auto native = posix::ToNativePath(path);
  if (!native) return;
  if (kind == TemporaryKind::kFile) {
    ::unlink(native->c_str());
    return;
  }
  // With a trailing slash the kernel would follow a link at the name despite O_NOFOLLOW, so
  // "/tmp/x/" becomes "/tmp/x". A lone "/" is kept, so the name does not become empty.
  std::string folder = *native;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  RemoveTreeAt(AT_FDCWD, folder.c_str());
}

}  // namespace backend

bool GetFileStatus(const std::u16string& path, FileStatus& status) {
  const auto native = posix::ToNativePath(path);
  struct stat info {};
  // stat follows links, so the status is that of the target, and a dangling link fails. `status`
  // is left untouched on failure.
  if (!native || ::stat(native->c_str(), &info) != 0) return false;
  status = posix::StatusOf(info, AT_FDCWD, native->c_str(), 0);
  return true;
}

bool RemoveFile(const std::u16string& path) {
  const auto native = posix::ToNativePath(path);
  if (FileOperationFails(FileOperation::kRemove)) return false;
  // A link to a folder is refused as well, because IsFolder follows it. A link to a file is
  // removed itself, and its target stays.
  return native && !IsFolder(*native) && ::unlink(native->c_str()) == 0;
}

bool CreateFolder(const std::u16string& path) {
  const auto native = posix::ToNativePath(path);
  return native && ::mkdir(native->c_str(), 0777) == 0;
}

// `osError` is written only on failure. Parent folders are not created, and a folder that already
// exists is a failure with EEXIST.
bool CreateFolder(const std::u16string& path, int& osError) {
  const auto native = posix::ToNativePath(path);
  if (!native) {
    osError = EINVAL;
    return false;
  }
  if (::mkdir(native->c_str(), 0777) == 0) return true;
  osError = errno;
  return false;
}

bool CreateFolderBeneath(const std::u16string& folder, const std::u16string& relative) {
  const auto nativeFolder = posix::ToNativePath(folder);
  const auto nativeRelative = posix::ToNativePath(relative);
  posix::BeneathParent parent;
  // Each step runs only if the one before succeeded. mkdirat works from the opened parent, so
  // renaming or replacing a level above it afterwards cannot redirect the new folder.
  return nativeFolder && nativeRelative &&
         posix::OpenParentBeneath(*nativeFolder, *nativeRelative, parent) &&
         ::mkdirat(parent.folder.Get(), parent.strLeaf.c_str(), 0777) == 0;
}

bool RemoveFolder(const std::u16string& path) {
  const auto native = posix::ToNativePath(path);
  // rmdir takes only an empty folder, and refuses a link to one.
  return native && ::rmdir(native->c_str()) == 0;
}

bool CanFlushFileSystem() { return true; }

bool FlushFileSystemOf(const std::u16string& folder) {
  const auto native = posix::ToNativePath(folder);
  if (!native) return false;
  const posix::CPosixDescriptor fd(
      ::open(native->empty() ? "." : native->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // syncfs writes out the whole file system holding the folder, not just the folder, so one call
  // covers many files written before it.
  return fd.IsValid() && ::syncfs(fd.Get()) == 0;
}

std::u16string GetTempFolder() {
  const char* tmpdir = ::getenv("TMPDIR");
  // TMPDIR counts only when it names an existing folder and can be expressed as a path here;
  // otherwise the fixed folder is used. Both results end in a separator, so callers can append a
  // name directly.
  if (tmpdir && *tmpdir && IsFolder(tmpdir)) {
    if (auto folder = posix::FromNativePath(tmpdir)) return WithSeparator(*folder);
  }
  return u"\\tmp\\";
}

std::u16string CreatePrivateTempFolder() {
  const std::u16string base = GetTempFolder();
  const auto nativeBase = posix::ToNativePath(base);
  if (!nativeBase) return {};
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::u16string folder = base + NewTemporaryName();
    const auto native = posix::ToNativePath(folder);
    // Stays 0 when CreateTemporaryPath fails without a failing mkdir, and then the loop ends too:
    // only a name already taken is worth another try.
    int error = 0;
    const auto create = [&] {
      // mkdir fails on an existing name, even a link, so success means the folder is new; mode
      // 0700 keeps other users out.
      if (::mkdir(native->c_str(), 0700) == 0) return true;
      error = errno;
      return false;
    };
    if (CreateTemporaryPath(folder, TemporaryKind::kFolder, create)) return WithSeparator(folder);
    if (error != EEXIST) return {};
  }
  return {};
}

std::u16string ReserveTemporaryFile(const std::u16string& folder) {
  const std::u16string base = folder.empty() ? FullPathOf(u".") : WithSeparator(FullPathOf(folder));
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::u16string path = base + NewTemporaryName();
    const auto native = posix::ToNativePath(path);
    if (!native) return {};
    int error = 0;
    const auto create = [&] {
      // O_EXCL makes creation and the test for an existing name one step, so two processes cannot
      // reserve the same file. The empty file stays after the close and holds the name for the
      // caller.
      const int fd =
          ::open(native->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
      if (fd < 0) {
        error = errno;
        return false;
      }
      ::close(fd);
      return true;
    };
    if (CreateTemporaryPath(path, TemporaryKind::kFile, create)) return path;
    if (error != EEXIST) return {};
  }
  return {};
}

bool RemoveTemporaryFile(const std::u16string& path) {
  // Remains false if FinishTemporaryPath does not run the removal.
  bool bRemoved = false;
  FinishTemporaryPath(path, [&] { bRemoved = RemoveFile(path); });
  return bRemoved;
}

void RemovePrivateTempFolder(const std::u16string& folder) {
  FinishTemporaryPath(folder,
                      [&] { backend::RemoveTemporaryPath(folder, TemporaryKind::kFolder); });
}

BeneathKind InspectBeneath(const std::u16string& folder, const std::u16string& relative,
                           FileStatus& status) {
  const auto nativeFolder = posix::ToNativePath(folder);
  const auto nativeRelative = posix::ToNativePath(relative);
  posix::BeneathParent parent;
  if (!nativeFolder || !nativeRelative) return BeneathKind::kOutside;
  if (!posix::OpenParentBeneath(*nativeFolder, *nativeRelative, parent)) {
    // Relies on errno as OpenParentBeneath left it, so no other call may come between.
    if (errno == ENOENT) return BeneathKind::kMissing;
    // A level is a link or no folder, or "." or "..": the extraction refuses it.
    const bool bOutside =
        errno == ELOOP || errno == ENOTDIR || errno == EXDEV || errno == ENAMETOOLONG;
    return bOutside ? BeneathKind::kOutside : BeneathKind::kOther;
  }
  struct stat info {};
  // The last name is not followed either: a link there ends as kOther, whereas a link at a level
  // above gives kOutside.
  if (::fstatat(parent.folder.Get(), parent.strLeaf.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return BeneathKind::kMissing;
    return errno == ENAMETOOLONG ? BeneathKind::kOutside : BeneathKind::kOther;
  }
  // Filled for any object found, including folders and links reported as kOther; the other results
  // leave `status` as it was.
  status.nSize = static_cast<std::uint64_t>(info.st_size);
  status.bIsFolder = S_ISDIR(info.st_mode);
  status.nLinks = static_cast<std::uint32_t>(info.st_nlink);
  return S_ISREG(info.st_mode) ? BeneathKind::kRegularFile : BeneathKind::kOther;
}

void RemoveAbandonedTemporaryFiles(const std::u16string& folder) {
  const auto native = posix::ToNativePath(folder.empty() ? u"." : folder);
  if (!native) return;
  const int fd = ::open(native->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  DIR* listing = ::fdopendir(fd);
  if (!listing) {
    ::close(fd);
    return;
  }
  constexpr std::uint32_t kCreatorRange = 36u * 36u * 36u * 36u * 36u;
  // 36 to the fifth is 60466176, so a process id of 4000 stays 4000. The id is folded to the range
  // of the numbers in names, so that this process recognises its own files.
  const std::uint32_t self = static_cast<std::uint32_t>(::getpid()) % kCreatorRange;
  while (const dirent* entry = ::readdir(listing)) {
    const auto name = posix::FromNativePath(entry->d_name);
    if (!name || !IsTemporaryName(*name)) continue;
    const std::uint32_t creator = CreatorOfTemporaryName(*name);
    // Zero must not reach kill, where it means the caller's whole process group. Signal 0 below
    // sends nothing and just tests for existence; EPERM also means the process lives, so ESRCH
    // alone counts as gone.
    if (creator == self || creator == 0) continue;
    // A process id past the name's range may be folded onto another: only
    // one that is certainly gone counts.
    if (::kill(static_cast<pid_t>(creator), 0) == 0 || errno != ESRCH) continue;
    struct stat info {};
    if (::fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    // A staged folder goes with all it holds; nothing in it is followed.
    if (S_ISREG(info.st_mode) || S_ISDIR(info.st_mode)) RemoveTreeAt(fd, entry->d_name);
  }
  ::closedir(listing);
}

}  // namespace vorpa::platform
