// Files on POSIX, with Windows-style sharing emulated in two ways: a table of
// this process's open handles (so a target is never the very file we read),
// and open-file-description locks towards other processes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <list>
#include <mutex>
#include <utility>

#include "platform/beneath_folders.h"
#include "platform/file.h"
#include "platform/file_faults.h"
#include "platform/filesystem.h"
#include "platform/path.h"
#include "platform/posix/beneath.h"
#include "platform/posix/beneath_folders.h"
#include "platform/posix/file_backend.h"
#include "platform/posix/native_path.h"
#include "platform/posix/stat_status.h"
#include "platform/text.h"

namespace vorpa::platform {

// One open handle's entry in the share table. Device and inode identify the file itself, so two
// paths or hard links to one file meet in the same claim check.
struct ShareClaim {
  dev_t device;
  ino_t inode;
  bool bReads;
  bool bWrites;
  ShareMode share;
};

namespace {

// Stored in errno by the failed open, so callers find it as the open's last error.
constexpr int kSharingViolation = EBUSY;

bool AllowsRead(ShareMode share) { return share != ShareMode::kNone; }
bool AllowsWrite(ShareMode share) { return share == ShareMode::kReadWrite; }

// The test runs both ways: what each handle does must be allowed by what the other shares. A
// reader sharing kReadWrite and a writer sharing kNone clash, because the reader's bReads meets a
// share that forbids reading, though the reader itself would tolerate the writer.
bool Compatible(const ShareClaim& a, const ShareClaim& b) {
  return (!a.bReads || AllowsRead(b.share)) && (!a.bWrites || AllowsWrite(b.share)) &&
         (!b.bReads || AllowsRead(a.share)) && (!b.bWrites || AllowsWrite(a.share));
}

class CShareTable {
 public:
  // The claim, or nullptr when an open handle of this process forbids it.
  ShareClaim* Claim(const ShareClaim& claim) {
    std::lock_guard lock(m_mutex);
    if (!AllowsLocked(claim)) return nullptr;
    // The pointer serves as the handle's ticket for Release. A std::list keeps its elements in
    // place while others come and go, so the pointer stays valid until then; a vector would move
    // them.
    return &m_claims.emplace_back(claim);
  }

  bool Allows(const ShareClaim& claim) {
    std::lock_guard lock(m_mutex);
    return AllowsLocked(claim);
  }

  void Release(ShareClaim* claim) {
    std::lock_guard lock(m_mutex);
    // Compared by address, not by value: two readers of one file can hold equal claims, and
    // closing one must leave the other's in place.
    m_claims.remove_if([claim](const ShareClaim& held) { return &held == claim; });
  }

 private:
  bool AllowsLocked(const ShareClaim& claim) const {
    for (const auto& held : m_claims) {
      if (held.device == claim.device && held.inode == claim.inode && !Compatible(held, claim)) {
        return false;
      }
    }
    return true;
  }

  std::mutex m_mutex;
  std::list<ShareClaim> m_claims;
};

CShareTable& ShareTable() {
  static CShareTable table;
  return table;
}

// Whether another process holds a lock that conflicts with `type` over the
// whole file. File systems without such locks raise no conflict.
bool OtherProcessForbids(int fd, short type) {
  // Zeroed members are part of the request: start 0 with length 0 covers the whole file however it
  // grows, and the F_OFD_ commands require l_pid to be 0.
  struct flock query {};
  query.l_type = type;
  query.l_whence = SEEK_SET;
  if (::fcntl(fd, F_OFD_GETLK, &query) != 0) return false;
  // The kernel overwrites the query with a conflicting lock, or sets l_type to F_UNLCK when there
  // is none. A lock held through fd's own open file description does not count as a conflict.
  return query.l_type != F_UNLCK;
}

// Keeps other processes from doing what `share` forbids, as far as locks can.
bool LockForShare(int fd, ShareMode share, bool bWrites) {
  if (share == ShareMode::kReadWrite) return true;
  struct flock lock {};
  // A write lock needs a descriptor open for writing, so a reader sharing kNone can take no more
  // than a read lock. A read lock stops the F_WRLCK query of a would-be writer but lets the
  // F_RDLCK query of a reader pass.
  lock.l_type = (share == ShareMode::kNone && bWrites) ? F_WRLCK : F_RDLCK;
  lock.l_whence = SEEK_SET;
  if (::fcntl(fd, F_OFD_SETLK, &lock) == 0) return true;
  return errno != EAGAIN && errno != EACCES;  // unsupported: nothing to enforce
}

[[noreturn]] void Raise(const char* what, const std::u16string& path) {
  // Saved before the message is built, since the string work and the conversion may change errno.
  const int error = errno;
  throw CFileException(
      std::string(what) + " (" + Utf16ToUtf8Lossy(path) + "): " + std::strerror(error), error);
}

// One piece of a copy through a buffer: pread at `at` (moved on), write all.
ssize_t CopyThroughMemory(int from, off_t& at, int to, std::size_t size) {
  char buffer[1 << 16];
  // pread leaves the source's own file position alone, just as copy_file_range does when given an
  // offset. One call moves at most 65536 bytes, so a larger `size` is finished by the caller's
  // loop.
  const ssize_t got = ::pread(from, buffer, std::min(size, sizeof buffer), at);
  if (got <= 0) return got;
  for (ssize_t done = 0; done < got;) {
    const ssize_t n = ::write(to, buffer + done, static_cast<std::size_t>(got - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that stores nothing sets no errno, so one is supplied here; without this exit the
      // loop would spin on the same bytes.
      if (n == 0) errno = ENOSPC;
      return -1;
    }
    done += n;
  }
  // Advanced only after the whole chunk is written, so `at` and the returned count agree for the
  // caller. A return of 0 means the source has ended.
  at += got;
  return got;
}

}  // namespace

// Closes without reporting errors, unlike Close, which throws. Both members are reset as they are
// used, so a second call does nothing.
void CFile::Release() noexcept {
  if (m_pClaim) ShareTable().Release(std::exchange(m_pClaim, nullptr));
  if (m_hFile >= 0) {
    ::close(static_cast<int>(std::exchange(m_hFile, -1)));
    NoteFileClosed();
  }
}

// The way into CFile's private members for the free functions here. Each successful Adopt notes
// one opened file, which Release or Close balances with one closed.
struct FileBackend {
  // Takes over an opened descriptor (or records the open's error for -1).
  static bool Adopt(CFile& file, int fd, std::u16string path) {
    if (fd < 0) {
      file.m_nLastOpenError = errno;
      return false;
    }
    file.m_hFile = fd;
    file.m_strPath = std::move(path);
    NoteFileOpened();
    return true;
  }

  // The common open; `flags` are open(2)'s.
  static bool Open(CFile& file, const std::u16string& path, int flags, bool bWrites,
                   ShareMode share);
  static bool OpenWith(CFile& file, const std::function<int(int)>& open, int flags, bool bWrites,
                       ShareMode share, std::u16string path);
};

bool CFile::IsOpen() const { return m_hFile >= 0; }

namespace {

struct OpenRequest {
  int flags;
  bool bReads;
  bool bWrites;
  ShareMode share;
};

// Opens with `open` (which gets the flags) and claims the result; the fd, or
// -1 with errno set.
template <typename Opener>
int OpenSharedWith(Opener open, const OpenRequest& request, ShareClaim*& claim) {
  // `open` may be called twice, the second time with other flags, so it must build its call from
  // its argument alone.
  int fd = open(request.flags | O_CLOEXEC);
  // Reading is wanted for writers too, because a read lock for LockForShare needs a readable
  // descriptor. A file that may be written but not read is still accepted: the second try swaps
  // O_RDWR for O_WRONLY and keeps flags such as O_CREAT.
  if (fd < 0 && (request.flags & O_RDWR) && errno == EACCES) {
    fd = open((request.flags & ~O_RDWR) | O_WRONLY | O_CLOEXEC);
  }
  if (fd < 0) return -1;
  struct stat info {};
  int error = 0;
  // A file this very call created: no other process holds it, nothing to truncate.
  const bool bCreated = (request.flags & O_EXCL) != 0;
  // The checks run on the opened descriptor, not the path, so a rename in between cannot make them
  // describe another file. A folder opens without error for reading, which is why its type is
  // tested.
  if (::fstat(fd, &info) != 0) {
    error = errno;
  } else if (S_ISDIR(info.st_mode)) {
    error = EISDIR;
  } else if ((!bCreated && request.bWrites && OtherProcessForbids(fd, F_WRLCK)) ||
             (!bCreated && request.bReads && OtherProcessForbids(fd, F_RDLCK)) ||
             !LockForShare(fd, request.share, request.bWrites)) {
    error = kSharingViolation;
  } else {
    // Claimed after the lock is held, so a failure further down has to give back both: the claim
    // explicitly, the lock by closing the descriptor.
    claim = ShareTable().Claim(
        {info.st_dev, info.st_ino, request.bReads, request.bWrites, request.share});
    if (!claim) error = kSharingViolation;
  }
  // Truncation waits until lock and claim have succeeded; O_TRUNC in the open would already have
  // emptied a file that another handle is reading. Devices and pipes are skipped, as ftruncate
  // fails on them.
  if (error == 0 && !bCreated && request.bWrites && S_ISREG(info.st_mode) &&
      ::ftruncate(fd, 0) != 0) {
    error = errno;
  }
  if (error != 0) {
    if (claim) ShareTable().Release(std::exchange(claim, nullptr));
    ::close(fd);
    // Set after the close, which may overwrite errno.
    errno = error;
    return -1;
  }
  return fd;
}

int OpenShared(const std::string& native, const OpenRequest& request, ShareClaim*& claim) {
  return OpenSharedWith([&](int flags) { return ::open(native.c_str(), flags, 0666); }, request,
                        claim);
}

}  // namespace

bool FileBackend::Open(CFile& file, const std::u16string& path, int flags, bool bWrites,
                       ShareMode share) {
  // Release has to come first: the new claim is written straight into m_pClaim, and an old one
  // overwritten there would stay in the table and block the file. It also means a failed open
  // leaves the object closed.
  file.Release();
  const auto native = posix::ToNativePath(path);
  if (!native || FileOperationFails(FileOperation::kOpen)) {
    file.m_nLastOpenError = native ? EIO : ENOENT;
    return false;
  }
  // A writer claims bWrites without bReads even when its descriptor is O_RDWR, so it does not
  // collide with handles that merely forbid reading.
  return Adopt(file, OpenShared(*native, {flags, !bWrites, bWrites, share}, file.m_pClaim),
               FullPathOf(path));
}

namespace posix {

bool OpenFileWith(CFile& file, const std::function<int(int)>& open, int flags, bool bWrites,
                  ShareMode share, std::u16string path) {
  return FileBackend::OpenWith(file, open, flags, bWrites, share, std::move(path));
}

// Asks without claiming or locking, so the answer holds for this moment only. When fstat fails the
// answer is false, that is, nothing known forbids it.
bool SharingForbidsWriting(int fd, ShareMode share) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return false;
  return OtherProcessForbids(fd, F_WRLCK) ||
         !ShareTable().Allows({info.st_dev, info.st_ino, false, true, share});
}

}  // namespace posix

bool FileBackend::OpenWith(CFile& file, const std::function<int(int)>& open, int flags,
                           bool bWrites, ShareMode share, std::u16string path) {
  file.Release();
  return Adopt(file, OpenSharedWith(open, {flags, !bWrites, bWrites, share}, file.m_pClaim),
               std::move(path));
}

bool CFile::OpenStandardInput() {
  Release();
  // Works on a duplicate, so closing this object leaves descriptor 0 open. No claim or lock is
  // taken for it.
  return FileBackend::Adopt(*this, ::fcntl(0, F_DUPFD_CLOEXEC, 0), u"-");
}

bool CFile::OpenForReading(const std::u16string& path, ShareMode share) {
  return FileBackend::Open(*this, path, O_RDONLY, false, share);
}

bool CFile::CreateForWriting(const std::u16string& path, ShareMode share) {
  // O_TRUNC is left out on purpose of the order in OpenSharedWith, which empties an existing file
  // once sharing allows it.
  return FileBackend::Open(*this, path, O_RDWR | O_CREAT, true, share);
}

bool CFile::OpenBeneathForReading(const std::u16string& folder, const std::u16string& relative,
                                  ShareMode share) {
  CBeneathFolders held(folder);
  return OpenBeneathForReading(held, relative, share);
}

namespace {

// The errors of a resolution that met a link, or a file where a folder
// should be: there is simply no file of ours at the path.
bool MeansNoFile(int error) { return error == ELOOP || error == ENOTDIR; }

}  // namespace

bool CFile::OpenBeneathForReading(CBeneathFolders& folder, const std::u16string& relative,
                                  ShareMode share, LinkRule links) {
  Release();
  m_bLastOpenMetNoFile = false;
  auto& held = folder.GetHeld();
  const auto nativeRelative = posix::ToNativePath(relative);
  if (!nativeRelative) {
    m_nLastOpenError = ENOENT;
    return false;
  }
  if (FileOperationFails(FileOperation::kOpen)) {
    m_nLastOpenError = EIO;
    return false;
  }
  posix::BeneathParent parent;
  if (links == LinkRule::kFollow) {
    const int base = held.Target();
    // Duplicated because BeneathParent owns its descriptor and closes it, while the held folder
    // must stay open for later calls. With kFollow the whole relative path becomes the leaf, and
    // the kernel resolves its levels and links.
    if (base >= 0) parent.folder = posix::CPosixDescriptor(::fcntl(base, F_DUPFD_CLOEXEC, 0));
    parent.strLeaf = *nativeRelative;
  } else if (!held.OpenParent(relative, parent)) {
    m_nLastOpenError = errno;
    m_bLastOpenMetNoFile = MeansNoFile(errno);
    return false;
  }
  if (!parent.folder.IsValid()) {
    m_nLastOpenError = errno;
    return false;
  }
  // O_NONBLOCK: a pipe at the path opens at once, and is refused below.
  const int noFollow = links == LinkRule::kNeverFollow ? O_NOFOLLOW : 0;
  bool bNoFile = false;
  // Refuses anything but a regular file before OpenSharedWith tests locks or claims it. EINVAL is
  // set after the close so that it is the error recorded.
  const auto openLeaf = [&](int flags) {
    const int fd = ::openat(parent.folder.Get(), parent.strLeaf.c_str(),
                            flags | noFollow | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
      bNoFile = MeansNoFile(errno);
      return fd;
    }
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) return fd;
    ::close(fd);
    bNoFile = true;
    errno = EINVAL;
    return -1;
  };
  const int fd = OpenSharedWith(openLeaf, {O_RDONLY, true, false, share}, m_pClaim);
  // O_NONBLOCK was needed for the open alone; it is cleared so that later reads behave normally.
  if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // A sharing violation or missing permission leaves this false, so a caller can tell a file it
  // may not have from a path with no acceptable file.
  m_bLastOpenMetNoFile = fd < 0 && bNoFile;
  return FileBackend::Adopt(*this, fd, FullPathOf(held.strTarget + relative));
}

bool CFile::GetStatus(FileStatus& status) const {
  struct stat info {};
  if (m_hFile < 0 || ::fstat(static_cast<int>(m_hFile), &info) != 0) return false;
  // AT_EMPTY_PATH makes the descriptor itself the object asked about, so the status stays right
  // after the file is renamed or unlinked.
  status = posix::StatusOf(info, static_cast<int>(m_hFile), "", AT_EMPTY_PATH);
  return true;
}

std::uint64_t CFile::GetLength() const {
  struct stat info {};
  // A closed object or failed fstat also yields 0, which a caller cannot tell from an empty file.
  if (m_hFile < 0 || ::fstat(static_cast<int>(m_hFile), &info) != 0) return 0;
  return static_cast<std::uint64_t>(info.st_size);
}

void CFile::Seek(std::uint64_t offset) {
  // Going past the end is no error. An offset above the range of off_t turns negative in the cast,
  // and lseek then refuses it.
  if (::lseek(static_cast<int>(m_hFile), static_cast<off_t>(offset), SEEK_SET) < 0) {
    Raise("seek failed", m_strPath);
  }
}

std::size_t CFile::Read(void* buffer, std::size_t count) {
  auto* bytes = static_cast<char*>(buffer);
  std::size_t done = 0;
  if (FileOperationFails(FileOperation::kRead)) {
    errno = EIO;
    Raise("read failed", m_strPath);
  }
  // Goes on after short reads, so a result below `count` means the end was reached: asking for 10
  // with 4 bytes and then 6 arriving returns 10. An error after some bytes throws, and their
  // number is lost.
  while (done < count) {
    const ssize_t n = ::read(static_cast<int>(m_hFile), bytes + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Raise("read failed", m_strPath);
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

void CFile::Write(const void* buffer, std::size_t count) {
  const auto* bytes = static_cast<const char*>(buffer);
  if (count > 0 && FileOperationFails(FileOperation::kWrite)) {
    errno = ENOSPC;
    Raise("write failed", m_strPath);
  }
  // A short write is continued from where it stopped. When this throws, part of the data may
  // already be in the file.
  while (count > 0) {
    const ssize_t n = ::write(static_cast<int>(m_hFile), bytes, count);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Raise("write failed", m_strPath);
    if (n == 0) {
      errno = ENOSPC;
      Raise("write stored nothing", m_strPath);
    }
    bytes += n;
    count -= static_cast<std::size_t>(n);
  }
}

bool CFile::CreateUnnamed(const std::u16string& folder) {
  Release();
  const auto native = posix::ToNativePath(folder);
  if (!native) {
    m_nLastOpenError = ENOENT;
    return false;
  }
  const std::string where = native->empty() ? "." : *native;
  // The file has no name, so nothing is left behind when the descriptor closes, even if the
  // process dies. No share claim is made, as no path leads to it.
  int fd = ::open(where.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    // A file system without unnamed files: a name that goes at once.
    std::string pattern = where + "/.vorpa-XXXXXX";
    // mkostemp replaces the X's inside `pattern` itself, so the unlink below sees the real name.
    // The open descriptor keeps the file alive after that.
    fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd >= 0) ::unlink(pattern.c_str());
  }
  return FileBackend::Adopt(*this, fd, WithSeparator(folder));
}

void CFile::CopyFrom(CFile& source, std::uint64_t offset, std::uint64_t count) {
  const int from = static_cast<int>(source.m_hFile);
  const int to = static_cast<int>(m_hFile);
  if (count > 0 && FileOperationFails(FileOperation::kWrite)) {
    errno = ENOSPC;
    Raise("write failed", m_strPath);
  }
  auto at = static_cast<off_t>(offset);
  while (count > 0) {
    // At most 1 GiB per call: a count of 2.5 GiB takes at least three rounds, of 1, 1 and 0.5 GiB
    // when each is served in full.
    const std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(count, 1u << 30));
    // The source is read at `at`, which the call advances, leaving its file position alone. The
    // null pointer makes the target use and move its own position, so the copy lands where the
    // next Write would.
    ssize_t n = ::copy_file_range(from, &at, to, nullptr, piece, 0);
    if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
      n = CopyThroughMemory(from, at, to, piece);  // across file systems, or an old kernel
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Raise("copy failed", m_strPath);
    // Zero with bytes still owed means the source ended early; going on would loop forever.
    if (n == 0) {
      errno = EIO;
      Raise("copy found the source cut short", source.m_strPath);
    }
    count -= static_cast<std::uint64_t>(n);
  }
}

void CFile::Flush() {
  if (FileOperationFails(FileOperation::kFlush)) {
    errno = EIO;
    Raise("flush failed", m_strPath);
  }
  if (::fsync(static_cast<int>(m_hFile)) == 0) return;
  // fsync gives these for objects that cannot be synchronised, so they count as success.
  if (errno == EINVAL || errno == EROFS) return;  // a device or pipe: nothing to flush
  Raise("flush failed", m_strPath);
}

void CFile::Close() {
  if (m_pClaim) ShareTable().Release(std::exchange(m_pClaim, nullptr));
  if (m_hFile < 0) return;
  // The handle is forgotten before close is checked, so the object is closed even when this
  // throws. EINTR is no failure and is not retried: Linux has already freed the number, and
  // another thread may be using it again.
  const int fd = static_cast<int>(std::exchange(m_hFile, -1));
  NoteFileClosed();
  const bool bFailed = ::close(fd) != 0 && errno != EINTR;
  if (FileOperationFails(FileOperation::kClose) || bFailed) {
    if (!bFailed) errno = EIO;
    Raise("close failed", m_strPath);
  }
}

std::u16string CFile::GetFileName() const { return FileNameOf(m_strPath); }

}  // namespace vorpa::platform
