// Replacing a file on POSIX: the temporary file is created with O_EXCL in
// the final name's folder, which is held open, so that every step (the
// check of the final name, the rename, the flush of the folder) happens in
// that very folder, whatever is renamed elsewhere meanwhile.
#include "platform/replacing_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#include "platform/file_faults.h"
#include "platform/path.h"
#include "platform/posix/beneath.h"
#include "platform/posix/beneath_folders.h"
#include "platform/posix/descriptor.h"
#include "platform/posix/file_backend.h"
#include "platform/posix/native_path.h"
#include "platform/posix/rename_if_free.h"
#include "platform/temporary_name.h"
#include "platform/temporary_paths.h"
#include "platform/text.h"

namespace vorpa::platform {

struct CReplacingFile::Target {
  posix::CPosixDescriptor folder;  // holds the final name
  std::string strLeaf;             // the final name inside it
  std::string strTemporaryLeaf;    // empty while written directly (a device or pipe)
  std::u16string strTemporaryPath;
  bool bNameWasFree = false;
  bool bOnlyWhereFree = false;
};

namespace {

using posix::CPosixDescriptor;

[[noreturn]] void Raise(const char* what, const std::u16string& path, int error) {
  throw CFileException(
      std::string(what) + " (" + Utf16ToUtf8Lossy(path) + "): " + std::strerror(error), error);
}

// The folder part and the last level of a native path.
std::pair<std::string, std::string> SplitNative(const std::string& native) {
  const std::size_t slash = native.rfind('/');
  if (slash == std::string::npos) return {".", native};
  return {slash == 0 ? "/" : native.substr(0, slash), native.substr(slash + 1)};
}

enum class FinalName { kFree, kRegularFile, kReplaceable, kDirect, kRefused };

struct FinalState {
  FinalName kind = FinalName::kRefused;
  mode_t permissions = 0;
  int error = 0;
};

// Whether we may replace the regular file `leaf`: it is writable by us and
// sharing allows writing it, as an open in place would have asked. Nothing
// is truncated or followed.
int CheckRegularFile(int folder, const std::string& leaf, ShareMode share) {
  CPosixDescriptor probe(
      ::openat(folder, leaf.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!probe.IsValid()) return errno;
  return posix::SharingForbidsWriting(probe.Get(), share) ? EBUSY : 0;
}

// What the final name holds now. A link there is replaced, never followed;
// devices and pipes are written directly unless `bConfined`, where nothing
// but a folder is in the way of a rename.
FinalState InspectFinal(int folder, const std::string& leaf, bool bConfined, ShareMode share) {
  struct stat info {};
  if (::fstatat(folder, leaf.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return {FinalName::kFree, 0, 0};
    return {FinalName::kRefused, 0, errno};
  }
  if (S_ISDIR(info.st_mode)) return {FinalName::kRefused, 0, EISDIR};
  if (S_ISREG(info.st_mode)) {
    const int error = CheckRegularFile(folder, leaf, share);
    if (error != 0) return {FinalName::kRefused, 0, error};
    return {FinalName::kRegularFile, static_cast<mode_t>(InheritedPermissions(info.st_mode)), 0};
  }
  if (S_ISLNK(info.st_mode) || bConfined) return {FinalName::kReplaceable, 0, 0};
  return {FinalName::kDirect, 0, 0};
}

void FlushFolder(int folder, const std::u16string& path) {
  CPosixDescriptor readable(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!readable.IsValid()) Raise("flush of the folder failed", path, errno);
  if (::fsync(readable.Get()) != 0 && errno != EINVAL && errno != EROFS) {
    Raise("flush of the folder failed", path, errno);
  }
}

// The folder part of a library path, with its separator.
std::u16string FolderOf(const std::u16string& path) {
  const std::size_t separator = path.rfind(kSeparator);
  return separator == std::u16string::npos ? std::u16string() : path.substr(0, separator + 1);
}

}  // namespace

namespace posix {

// Creates the temporary file of `target` and opens it in `file`.
// `folderPath` is the library path of the held folder.
bool CreateTemporaryFile(CFile& file, CReplacingFile::Target& target,
                         const std::u16string& folderPath, mode_t permissions, ShareMode share) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::u16string name = NewTemporaryName();
    const std::string leaf = Utf16ToUtf8Lossy(name);
    const std::u16string temporaryPath = folderPath + name;
    int error = 0;
    const auto create = [&] {
      const auto open = [&](int flags) {
        const int fd = ::openat(target.folder.Get(), leaf.c_str(),
                                (flags & ~O_TRUNC) | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
        // The final file's own permissions, whatever the umask says.
        if (fd >= 0 && permissions != 0) ::fchmod(fd, permissions);
        return fd;
      };
      if (OpenFileWith(file, open, O_RDWR | O_CREAT | O_EXCL, true, share, temporaryPath)) {
        return true;
      }
      error = file.LastOpenError();
      return false;
    };
    if (CreateTemporaryPath(temporaryPath, TemporaryKind::kFile, create)) {
      target.strTemporaryLeaf = leaf;
      target.strTemporaryPath = temporaryPath;
      return true;
    }
    if (error != EEXIST) {
      errno = error;
      return false;
    }
  }
  errno = EEXIST;
  return false;
}

}  // namespace posix

namespace {

struct OpenedFolder {
  CPosixDescriptor folder;
  std::string strLeaf;
  std::u16string strFolderPath;  // the library path of `folder`, with its separator
};

// The folder of the final name, links in it followed (the caller's
// choice); the final name itself is never followed.
std::optional<OpenedFolder> OpenFolderOf(const std::u16string& path) {
  const auto native = posix::ToNativePath(path);
  if (!native) {
    errno = ENOENT;
    return std::nullopt;
  }
  auto [folder, leaf] = SplitNative(*native);
  CPosixDescriptor fd(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!fd.IsValid() || leaf.empty()) {
    if (fd.IsValid()) errno = EISDIR;
    return std::nullopt;
  }
  return OpenedFolder{std::move(fd), std::move(leaf), FolderOf(FullPathOf(path))};
}

// Creates the free final name itself, exclusively; false with `error`
// EEXIST when it is taken.
bool CreateInPlace(CFile& file, const CReplacingFile::Target& held, const std::u16string& path,
                   ShareMode share, int& error) {
  const auto open = [&](int flags) {
    return ::openat(held.folder.Get(), held.strLeaf.c_str(),
                    (flags & ~O_TRUNC) | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
  };
  if (posix::OpenFileWith(file, open, O_RDWR | O_CREAT | O_EXCL, true, share, path)) return true;
  error = file.LastOpenError();
  return false;
}

struct StartMode {
  bool bConfined;
  bool bOnlyWhereFree;
  bool bInPlaceWhereFree;
};

// The part both Create and CreateBeneath share, once the folder is held.
bool StartIn(CFile& file, std::unique_ptr<CReplacingFile::Target>& target, OpenedFolder folder,
             const std::u16string& path, StartMode mode, ShareMode share, int& error) {
  auto held = std::make_unique<CReplacingFile::Target>();
  held->folder = std::move(folder.folder);
  held->strLeaf = std::move(folder.strLeaf);
  held->bOnlyWhereFree = mode.bOnlyWhereFree;
  if (mode.bInPlaceWhereFree) {
    if (CreateInPlace(file, *held, path, share, error)) {
      target = std::move(held);
      return true;
    }
    if (error != EEXIST) return false;
  }
  const bool bConfined = mode.bConfined;
  const bool bOnlyWhereFree = mode.bOnlyWhereFree;
  const FinalState state = InspectFinal(held->folder.Get(), held->strLeaf, bConfined, share);
  if (state.kind == FinalName::kRefused) {
    error = state.error;
    return false;
  }
  if (bOnlyWhereFree && state.kind != FinalName::kFree) {
    error = EEXIST;
    return false;
  }
  if (state.kind == FinalName::kDirect) {
    // A device or a pipe: there is no file to keep, so it is written as is.
    const int fd = held->folder.Get();
    const std::string& name = held->strLeaf;
    const auto open = [&](int flags) {
      return ::openat(fd, name.c_str(), (flags & ~O_RDWR) | O_WRONLY, 0666);
    };
    if (!posix::OpenFileWith(file, open, O_WRONLY, true, share, path)) {
      error = file.LastOpenError();
      return false;
    }
    target = std::move(held);
    return true;
  }
  held->bNameWasFree = state.kind == FinalName::kFree;
  if (!posix::CreateTemporaryFile(file, *held, folder.strFolderPath, state.permissions, share)) {
    error = errno;
    return false;
  }
  target = std::move(held);
  return true;
}

}  // namespace

bool CReplacingFile::Create(const std::u16string& path, ShareMode share) {
  Abandon();
  m_strPath = FullPathOf(path);
  if (FileOperationFails(FileOperation::kOpen)) {
    m_nLastOpenError = EIO;
    return false;
  }
  auto folder = OpenFolderOf(path);
  if (!folder) {
    m_nLastOpenError = errno;
    return false;
  }
  return StartIn(m_file, m_pTarget, std::move(*folder), m_strPath,
                 {false, m_bOnlyWhereFree, m_bInPlaceWhereFree}, share, m_nLastOpenError);
}

bool CReplacingFile::CreateBeneath(const std::u16string& folder, const std::u16string& relative,
                                   ShareMode share) {
  CBeneathFolders folders(folder);
  return CreateBeneath(folders, relative, share);
}

bool CReplacingFile::CreateBeneath(CBeneathFolders& folders, const std::u16string& relative,
                                   ShareMode share) {
  Abandon();
  auto& held = folders.GetHeld();
  m_strPath = FullPathOf(held.strFullTarget + relative);
  posix::BeneathParent parent;
  const bool bResolved = held.OpenParent(relative, parent);
  const int error = errno;
  if (FileOperationFails(FileOperation::kOpen)) {
    m_nLastOpenError = EIO;
    return false;
  }
  if (!bResolved) {
    m_nLastOpenError = error;
    return false;
  }
  OpenedFolder opened{std::move(parent.folder), std::move(parent.strLeaf), FolderOf(m_strPath)};
  return StartIn(m_file, m_pTarget, std::move(opened), m_strPath,
                 {true, m_bOnlyWhereFree, m_bInPlaceWhereFree}, share, m_nLastOpenError);
}

CReplacingFile::CReplacingFile() = default;

CReplacingFile::~CReplacingFile() { Abandon(); }

void CReplacingFile::PutInPlace(Durability durability) {
  Target& target = *m_pTarget;
  if (!target.strTemporaryLeaf.empty()) {
    FinishTemporaryPath(target.strTemporaryPath, [&] {
      if (FileOperationFails(FileOperation::kRename)) Raise("rename failed", m_strPath, EIO);
      if (target.bOnlyWhereFree) {
        if (!posix::RenameIfFree(target.folder.Get(), target.strTemporaryLeaf, target.strLeaf)) {
          Raise("rename failed", m_strPath, errno);
        }
      } else if (::renameat(target.folder.Get(), target.strTemporaryLeaf.c_str(),
                            target.folder.Get(), target.strLeaf.c_str()) != 0) {
        Raise("rename failed", m_strPath, errno);
      }
      target.strTemporaryLeaf.clear();
    });
    if (durability == Durability::kEachFile) FlushFolder(target.folder.Get(), m_strPath);
  }
}

std::u16string CReplacingFile::TemporaryPathHandedOver() {
  if (!m_pTarget) return {};
  m_pTarget->strTemporaryLeaf.clear();
  return std::exchange(m_pTarget->strTemporaryPath, {});
}

namespace {

// The folder of a staged file's final name, resolved again beneath the
// target as CreateBeneath resolved it, and the staged file's leaf in it.
bool OpenStagedFolder(CBeneathFolders& folders, const std::u16string& relative,
                      const StagedFile& staged, posix::BeneathParent& parent, std::string& leaf) {
  const auto native = posix::ToNativePath(staged.strTemporaryPath);
  if (!native) {
    errno = ENOENT;
    return false;
  }
  leaf = SplitNative(*native).second;
  return folders.GetHeld().OpenParent(relative, parent);
}

}  // namespace

void CReplacingFile::PlaceStaged(CBeneathFolders& folders, const std::u16string& relative,
                                 const StagedFile& staged, Durability durability) {
  if (staged.strTemporaryPath.empty()) return;
  const std::u16string path = FullPathOf(folders.GetHeld().strFullTarget + relative);
  posix::BeneathParent parent;
  std::string leaf;
  if (!OpenStagedFolder(folders, relative, staged, parent, leaf)) {
    Raise("rename failed", path, errno);
  }
  const int folder = parent.folder.Get();
  FinishTemporaryPath(staged.strTemporaryPath, [&] {
    if (FileOperationFails(FileOperation::kRename)) Raise("rename failed", path, EIO);
    // Whatever took the name meanwhile but a folder is replaced, as at Commit.
    struct stat info {};
    if (::fstatat(folder, parent.strLeaf.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISDIR(info.st_mode)) {
      Raise("rename failed", path, EISDIR);
    }
    if (::renameat(folder, leaf.c_str(), folder, parent.strLeaf.c_str()) != 0) {
      Raise("rename failed", path, errno);
    }
  });
  if (durability == Durability::kEachFile) FlushFolder(folder, path);
}

void CReplacingFile::DropStaged(CBeneathFolders& folders, const std::u16string& relative,
                                const StagedFile& staged) noexcept {
  if (staged.strTemporaryPath.empty()) return;
  try {
    posix::BeneathParent parent;
    std::string leaf;
    const bool bFound = OpenStagedFolder(folders, relative, staged, parent, leaf);
    FinishTemporaryPath(staged.strTemporaryPath, [&] {
      if (bFound) {
        ::unlinkat(parent.folder.Get(), leaf.c_str(), 0);
      } else {
        backend::RemoveTemporaryPath(staged.strTemporaryPath, TemporaryKind::kFile);
      }
    });
  } catch (...) {
  }
}

void CReplacingFile::Abandon() noexcept {
  m_file = CFile();  // closes without raising
  if (!m_pTarget) return;
  Target& target = *m_pTarget;
  if (!target.strTemporaryLeaf.empty()) {
    try {
      FinishTemporaryPath(target.strTemporaryPath, [&] {
        const int folder = target.folder.Get();
        const char* temporary = target.strTemporaryLeaf.c_str();
        const bool bKeep = m_bKeepsPartial && target.bNameWasFree;
        if (!bKeep || !posix::RenameIfFree(folder, temporary, target.strLeaf)) {
          ::unlinkat(folder, temporary, 0);
        }
      });
    } catch (...) {
    }
  }
  m_pTarget.reset();
}

}  // namespace vorpa::platform
