/*
 * Turns a relative path into an open descriptor of a folder beneath a base. LevelsBeneath first
 * splits the path and refuses what could climb out; OpenFolderBeneath then tries openat2 on the
 * whole path and falls back to WalkLevels, which also creates missing folders. The caller owns the
 * LevelResolver, so a refusal by the kernel is remembered between calls. Failures come back as an
 * invalid descriptor, nullopt or false, with the reason in errno.
 */
#include "platform/posix/beneath.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>

#include <cerrno>

#include "platform/file_faults.h"

namespace vorpa::platform::posix {
namespace {

// O_PATH needs no read permission on the folder itself; the descriptor serves as a starting point
// for further *at calls, not for listing.
constexpr int kLevelFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

std::string Joined(std::span<const std::string_view> levels) {
  std::string path;
  for (const auto level : levels) {
    if (!path.empty()) path += '/';
    path += level;
  }
  return path;
}

// The whole path in one call; nullopt where openat2 cannot decide it (the
// kernel or a filter refuses the call, or a rename elsewhere made it give up).
std::optional<CPosixDescriptor> OpenWithOpenat2(int base, const std::string& path,
                                                LevelResolver& resolver) {
  open_how how{};
  how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS;
  const long fd = ::syscall(SYS_openat2, base, path.c_str(), &how, sizeof how);
  if (fd >= 0) return CPosixDescriptor(static_cast<int>(fd));
  // These mean that the call itself is unavailable or not understood, so later paths skip it too.
  if (errno == ENOSYS || errno == EPERM || errno == EINVAL || errno == E2BIG) {
    resolver = LevelResolver::kLevelByLevel;
    return std::nullopt;
  }
  // Only this path is walked instead; the resolver is unchanged and the next path tries openat2
  // again.
  if (errno == EAGAIN) return std::nullopt;
  // A real answer about the path, such as ENOENT or ELOOP; errno still holds it for the caller.
  return CPosixDescriptor();
}

// Opens one level, and with `bCreate` makes it and opens it again. Only ENOENT leads to creation:
// a file or link in the way stays an error.
CPosixDescriptor OpenLevel(int folder, const std::string& name, bool bCreate) {
  CPosixDescriptor next(::openat(folder, name.c_str(), kLevelFlags));
  if (next.IsValid() || errno != ENOENT || !bCreate) return next;  // ENOTDIR for a link
  if (FileOperationFails(FileOperation::kCreateFolder)) {
    errno = EIO;
    return next;
  }
  // EEXIST: someone made it meanwhile; the open below decides what it is.
  if (::mkdirat(folder, name.c_str(), 0777) != 0 && errno != EEXIST) return next;
  // The same flags as the first open, so a link put there in the meantime is refused.
  return CPosixDescriptor(::openat(folder, name.c_str(), kLevelFlags));
}

// `base` is borrowed and stays open. With no levels the result would be invalid, so
// OpenFolderBeneath deals with that case first.
CPosixDescriptor WalkLevels(int base, std::span<const std::string_view> levels, bool bCreate) {
  CPosixDescriptor folder;
  for (const auto level : levels) {
    CPosixDescriptor next =
        OpenLevel(folder.IsValid() ? folder.Get() : base, std::string(level), bCreate);
    if (!next.IsValid()) return next;
    // Closes the level above, which is needed only until the next one is open.
    folder = std::move(next);
  }
  return folder;
}

}  // namespace

// The views point into `nativeRelative`, which must outlive them. "a//b/" gives "a" and "b"; the
// empty path gives an empty list, not nullopt.
std::optional<std::vector<std::string_view>> LevelsBeneath(std::string_view nativeRelative) {
  std::vector<std::string_view> levels;
  if (!nativeRelative.empty() && nativeRelative.front() == '/') {
    errno = EXDEV;
    return std::nullopt;
  }
  std::size_t start = 0;
  while (start <= nativeRelative.size()) {
    std::size_t end = nativeRelative.find('/', start);
    if (end == std::string_view::npos) end = nativeRelative.size();
    const std::string_view level = nativeRelative.substr(start, end - start);
    if (level == "." || level == "..") {
      errno = EXDEV;
      return std::nullopt;
    }
    if (!level.empty()) levels.push_back(level);
    start = end + 1;
  }
  return levels;
}

CPosixDescriptor OpenFolderBeneath(int base, std::span<const std::string_view> levels, bool bCreate,
                                   LevelResolver& resolver) {
  // A duplicate, so the caller can close the result without closing `base`.
  if (levels.empty()) return CPosixDescriptor(::fcntl(base, F_DUPFD_CLOEXEC, 0));
  if (resolver == LevelResolver::kOpenat2) {
    if (auto opened = OpenWithOpenat2(base, Joined(levels), resolver)) {
      // openat2 with O_PATH creates nothing, so a missing level with `bCreate` goes on to the
      // walk, which starts again at `base` and opens the levels that exist.
      if (opened->IsValid() || errno != ENOENT || !bCreate) return std::move(*opened);
    }
  }
  return WalkLevels(base, levels, bCreate);
}

CPosixDescriptor OpenBaseFolder(const std::string& nativeBase) {
  return CPosixDescriptor(
      ::open(nativeBase.empty() ? "." : nativeBase.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
}

// For "a/b/c.txt" the folder is "a/b" and the leaf "c.txt". The leaf is not opened or checked, so
// whoever uses it must decide about a link there. `parent` is changed only on success.
bool OpenParentBeneath(const std::string& nativeBase, std::string_view nativeRelative,
                       BeneathParent& parent) {
  const auto levels = LevelsBeneath(nativeRelative);
  if (!levels) return false;
  if (levels->empty()) {
    errno = EXDEV;
    return false;
  }
  const CPosixDescriptor base = OpenBaseFolder(nativeBase);
  if (!base.IsValid()) return false;
  LevelResolver resolver = LevelResolver::kOpenat2;
  const std::span<const std::string_view> above(levels->data(), levels->size() - 1);
  CPosixDescriptor folder = OpenFolderBeneath(base.Get(), above, false, resolver);
  if (!folder.IsValid()) return false;
  parent.folder = std::move(folder);
  parent.strLeaf = std::string(levels->back());
  return true;
}

}  // namespace vorpa::platform::posix
