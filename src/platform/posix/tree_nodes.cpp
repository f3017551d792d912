/*
 * Reads, creates, changes and removes file system nodes through POSIX calls that report 0 or an
 * errno value, and translates owner and group ids to names and back. The functions that take a
 * CBeneathFolders first open the parent folder of the relative path, then act on the last name
 * through that descriptor. The plain path functions run the same helpers against the current
 * folder. A symbolic link at the last name is handled as a node of its own, not as what it leads
 * to.
 */
#include "platform/tree_nodes.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <vector>

#include "platform/posix/beneath_folders.h"
#include "platform/posix/native_path.h"
#include "platform/posix/native_time.h"

namespace vorpa::platform {

namespace {

// Cuts the file type out of st_mode and keeps the set-id and sticky bits: 0100644 becomes 0644,
// 0104755 becomes 04755.
constexpr mode_t kPermissionBits = 07777;
constexpr std::size_t kFirstNameBuffer = 1024;
constexpr std::size_t kLargestNameBuffer = 1024 * 1024;

// Reports a symbolic link only if `mode` comes from a call that does not follow links, as in
// StatusAt. Sockets, pipes and devices end up as kOther.
NodeKind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return NodeKind::kFile;
  if (S_ISDIR(mode)) return NodeKind::kFolder;
  if (S_ISLNK(mode)) return NodeKind::kSymbolicLink;
  return NodeKind::kOther;
}

// Must wrap the system call directly, so that no other call can overwrite errno between the
// failure and the read.
int ErrorOr(int result) { return result == 0 ? 0 : errno; }

// getpwuid_r and its kin, with a buffer grown while the system asks for one.
template <typename Entry, typename Lookup>
bool LookUp(Entry& entry, Lookup lookup) {
  // The strings in `entry` point into this buffer and dangle once LookUp returns, so `lookup` has
  // to copy out what it needs while it runs.
  std::vector<char> buffer(kFirstNameBuffer);
  while (true) {
    Entry* found = nullptr;
    const int error = lookup(&entry, buffer.data(), buffer.size(), &found);
    // Doubles from 1024 bytes up to 1 MiB; ERANGE at that size counts as a failed lookup, which
    // keeps the loop finite.
    if (error == ERANGE && buffer.size() < kLargestNameBuffer) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    // No error with a null `found` is how these calls say that there is no such entry.
    return error == 0 && found != nullptr;
  }
}

// Leaves `status` untouched on failure. For a symbolic link the size is the length of its text.
int StatusAt(int folder, const char* name, NodeStatus& status) {
  struct stat found {};
  if (::fstatat(folder, name, &found, AT_SYMLINK_NOFOLLOW) != 0) return errno;
  status.kind = KindOf(found.st_mode);
  status.nMode = static_cast<std::uint32_t>(found.st_mode & kPermissionBits);
  status.nOwner = static_cast<std::uint32_t>(found.st_uid);
  status.nGroup = static_cast<std::uint32_t>(found.st_gid);
  status.lastWrite = posix::FromTimespec(found.st_mtim);
  status.lastAccess = posix::FromTimespec(found.st_atim);
  status.nDevice = static_cast<std::uint64_t>(found.st_dev);
  status.nInode = static_cast<std::uint64_t>(found.st_ino);
  status.nLinks = static_cast<std::uint64_t>(found.st_nlink);
  status.nSize = static_cast<std::uint64_t>(found.st_size);
  return 0;
}

// readlinkat adds no terminator and does not say that it cut the text, so only a result shorter
// than the buffer is known to be complete. A text of 300 bytes fills the first 256, is read again
// into 512 and then fits.
int LinkTextAt(int folder, const char* name, std::string& text) {
  std::vector<char> buffer(256);
  while (true) {
    const ssize_t length = ::readlinkat(folder, name, buffer.data(), buffer.size());
    if (length < 0) return errno;
    // A text as long as the buffer may have been cut: read it again, larger.
    if (static_cast<std::size_t>(length) < buffer.size()) {
      text.assign(buffer.data(), static_cast<std::size_t>(length));
      return 0;
    }
    if (buffer.size() >= kLargestNameBuffer) return ENAMETOOLONG;
    buffer.resize(buffer.size() * 2);
  }
}

// The "Umask:" line of /proc/self/status.
std::optional<std::uint32_t> TheToldUmask() {
  // O_CLOEXEC keeps the descriptor out of a program started by another thread meanwhile.
  const posix::CPosixDescriptor status(::open("/proc/self/status", O_RDONLY | O_CLOEXEC));
  if (!status.IsValid()) return std::nullopt;
  std::string text(4096, '\0');
  const ssize_t length = ::read(status.Get(), text.data(), text.size());
  if (length <= 0) return std::nullopt;
  text.resize(static_cast<std::size_t>(length));
  // The leading newline ties the match to the start of a line. The pattern is 8 characters long,
  // which is the offset added to reach the digits.
  const std::size_t at = text.find("\nUmask:\t");
  if (at == std::string::npos) return std::nullopt;
  std::uint32_t mask = 0;
  const char* digits = text.data() + at + 8;
  // Reads octal and stops at the line's end: "0022" gives 18, which is 022. Without a digit the
  // result is nullopt, and FileCreationMask falls back to umask().
  const auto [end, error] = std::from_chars(digits, text.data() + text.size(), mask, 8);
  if (error != std::errc() || end == digits) return std::nullopt;
  return mask & 0777;
}

// The parent of `relative` beneath the target: 0, or the OS error.
int OpenParent(CBeneathFolders& folders, const std::u16string& relative,
               posix::BeneathParent& parent) {
  // Relies on the held folder's OpenParent leaving its cause in errno when it returns false.
  return folders.GetHeld().OpenParent(relative, parent) ? 0 : errno;
}

}  // namespace

bool HasTreeNodes() { return true; }

// The effective user counts, not the real one, so a set-user-ID root program gets true.
bool MayGiveFilesAway() { return ::geteuid() == 0; }

std::uint32_t FileCreationMask() {
  // Linux tells it without changing it; elsewhere umask() must set it to
  // read it, which is safe only while no other thread creates files.
  if (const auto told = TheToldUmask()) return *told;
  // 022 is in force only until the next call puts the old mask back.
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return static_cast<std::uint32_t>(mask);
}

int ReadNodeStatus(const std::u16string& path, NodeStatus& status) {
  const auto native = posix::ToNativePath(path);
  // A path without a native form is reported as ENOENT, like a node that does not exist.
  return native ? StatusAt(AT_FDCWD, native->c_str(), status) : ENOENT;
}

int ReadSymbolicLinkText(const std::u16string& path, std::string& text) {
  const auto native = posix::ToNativePath(path);
  return native ? LinkTextAt(AT_FDCWD, native->c_str(), text) : ENOENT;
}

int ReadNodeStatusBeneath(CBeneathFolders& folders, const std::u16string& relative,
                          NodeStatus& status) {
  posix::BeneathParent parent;
  if (const int error = OpenParent(folders, relative, parent)) return error;
  return StatusAt(parent.folder.Get(), parent.strLeaf.c_str(), status);
}

int ReadSymbolicLinkTextBeneath(CBeneathFolders& folders, const std::u16string& relative,
                                std::string& text) {
  posix::BeneathParent parent;
  if (const int error = OpenParent(folders, relative, parent)) return error;
  return LinkTextAt(parent.folder.Get(), parent.strLeaf.c_str(), text);
}

// Empty when the id has no entry and also when the lookup fails; LookUp's own result is not
// needed, because `name` is set on success alone.
std::string OwnerNameOf(std::uint32_t owner) {
  passwd entry{};
  std::string name;
  LookUp(entry, [&](passwd* into, char* buffer, std::size_t size, passwd** found) {
    const int error = ::getpwuid_r(static_cast<uid_t>(owner), into, buffer, size, found);
    if (error == 0 && *found != nullptr) name = into->pw_name;
    return error;
  });
  return name;
}

// Works like OwnerNameOf. The parameter hides the C type of the same name, hence ::group for the
// struct.
std::string GroupNameOf(std::uint32_t group) {
  ::group entry{};
  std::string name;
  LookUp(entry, [&](::group* into, char* buffer, std::size_t size, ::group** found) {
    const int error = ::getgrgid_r(static_cast<gid_t>(group), into, buffer, size, found);
    if (error == 0 && *found != nullptr) name = into->gr_name;
    return error;
  });
  return name;
}

// An optional, because 0 is a valid id (root) and cannot stand for "not found".
std::optional<std::uint32_t> OwnerNamed(const std::string& name) {
  passwd entry{};
  std::optional<std::uint32_t> owner;
  LookUp(entry, [&](passwd* into, char* buffer, std::size_t size, passwd** found) {
    const int error = ::getpwnam_r(name.c_str(), into, buffer, size, found);
    if (error == 0 && *found != nullptr) owner = static_cast<std::uint32_t>(into->pw_uid);
    return error;
  });
  return owner;
}

std::optional<std::uint32_t> GroupNamed(const std::string& name) {
  ::group entry{};
  std::optional<std::uint32_t> group;
  LookUp(entry, [&](::group* into, char* buffer, std::size_t size, ::group** found) {
    const int error = ::getgrnam_r(name.c_str(), into, buffer, size, found);
    if (error == 0 && *found != nullptr) group = static_cast<std::uint32_t>(into->gr_gid);
    return error;
  });
  return group;
}

int MakeSymbolicLinkBeneath(CBeneathFolders& folders, const std::u16string& relative,
                            const std::string& text) {
  posix::BeneathParent parent;
  if (const int error = OpenParent(folders, relative, parent)) return error;
  // The result is worked out before `parent` is destroyed, so its destructor cannot change the
  // reported error.
  return ErrorOr(::symlinkat(text.c_str(), parent.folder.Get(), parent.strLeaf.c_str()));
}

// Both names are resolved beneath the same folders, and both parents stay open until linkat has
// used them.
int MakeHardLinkBeneath(CBeneathFolders& folders, const std::u16string& relative,
                        const std::u16string& existing) {
  posix::BeneathParent parent;
  if (const int error = OpenParent(folders, relative, parent)) return error;
  posix::BeneathParent existingParent;
  if (const int error = OpenParent(folders, existing, existingParent)) return error;
  // No AT_SYMLINK_FOLLOW: a link at `existing` is linked itself.
  return ErrorOr(::linkat(existingParent.folder.Get(), existingParent.strLeaf.c_str(),
                          parent.folder.Get(), parent.strLeaf.c_str(), 0));
}

int RemoveNonFolderBeneath(CBeneathFolders& folders, const std::u16string& relative) {
  posix::BeneathParent parent;
  if (const int error = OpenParent(folders, relative, parent)) return error;
  // Linux says EISDIR for a folder; other systems EPERM, which is checked.
  if (::unlinkat(parent.folder.Get(), parent.strLeaf.c_str(), 0) == 0) return 0;
  // Saved at once, because the fstatat below may overwrite errno. If that check fails or finds no
  // folder, this first error is the one returned.
  const int error = errno;
  struct stat found {};
  const bool bFolder =
      ::fstatat(parent.folder.Get(), parent.strLeaf.c_str(), &found, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISDIR(found.st_mode);
  return bFolder ? EISDIR : error;
}

int MakeFolderBeneath(CBeneathFolders& folders, const std::u16string& relative) {
  posix::BeneathParent parent;
  if (const int error = OpenParent(folders, relative, parent)) return error;
  // Starts with access for the owner alone; the umask can only take bits away, so wider access has
  // to be set afterwards, as SetNodeAttributesBeneath can.
  return ErrorOr(::mkdirat(parent.folder.Get(), parent.strLeaf.c_str(), 0700));
}

// Applies owner and group, then mode, then times, and stops at the first failure; what was already
// applied stays.
int SetNodeAttributesBeneath(CBeneathFolders& folders, const std::u16string& relative,
                             const NodeAttributes& attributes) {
  posix::BeneathParent parent;
  if (const int error = OpenParent(folders, relative, parent)) return error;
  const int folder = parent.folder.Get();
  const char* leaf = parent.strLeaf.c_str();
  if (attributes.owner || attributes.group) {
    // An id of -1 tells the system to leave that one as it is, so owner and group can be changed
    // separately.
    const auto owner = attributes.owner ? static_cast<uid_t>(*attributes.owner) : uid_t(-1);
    const auto group = attributes.group ? static_cast<gid_t>(*attributes.group) : gid_t(-1);
    // Comes before the mode because a change of owner may clear the set-user-ID and set-group-ID
    // bits; the other way round, a mode of 04755 could end as 0755.
    if (::fchownat(folder, leaf, owner, group, AT_SYMLINK_NOFOLLOW) != 0) return errno;
  }
  // With AT_SYMLINK_NOFOLLOW, a link put there meanwhile is refused, never
  // followed to what it leads to.
  if (attributes.mode &&
      ::fchmodat(folder, leaf, static_cast<mode_t>(*attributes.mode), AT_SYMLINK_NOFOLLOW) != 0) {
    return errno;
  }
  const posix::NativeTimes times = posix::ToNative(attributes.times);
  // Runs even when owner, group and mode are all absent.
  return ErrorOr(::utimensat(folder, leaf, times.pair, AT_SYMLINK_NOFOLLOW));
}

}  // namespace vorpa::platform
