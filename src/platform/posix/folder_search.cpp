// Directory search on POSIX: readdir, with each name classified by lstat,
// and a sub-folder opened from its parent's descriptor.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/folder_search.h"
#include "platform/posix/native_path.h"
#include "platform/text.h"

namespace vorpa::platform {

// Keeps the directory stream out of the header. A null pDir means no search is open, and every
// method here tests for it before using the stream.
struct CFolderSearch::State {
  DIR* pDir = nullptr;
};

namespace {

// Called for links: flags of 0 make fstatat follow them. Any failure counts as kNothing, be it a
// dangling link, a loop or a target that may not be examined.
LinkLeadsTo LeadsTo(int folderFd, const char* name) {
  struct stat target {};
  if (::fstatat(folderFd, name, &target, 0) != 0) return LinkLeadsTo::kNothing;
  if (S_ISDIR(target.st_mode)) return LinkLeadsTo::kFolder;
  return S_ISREG(target.st_mode) ? LinkLeadsTo::kFile : LinkLeadsTo::kSpecial;
}

void Classify(int folderFd, const char* name, FolderItem& item) {
  struct stat info {};
  if (::fstatat(folderFd, name, &info, AT_SYMLINK_NOFOLLOW) != 0) return;  // gone: a file
  // A link is reported as a link and nothing else; bIsFolder stays unset even when it leads to a
  // folder, and leadsTo tells the caller that.
  if (S_ISLNK(info.st_mode)) {
    item.bIsLink = true;
    item.leadsTo = LeadsTo(folderFd, name);
    return;
  }
  item.bIsFolder = S_ISDIR(info.st_mode);
  item.bIsSpecial = !S_ISDIR(info.st_mode) && !S_ISREG(info.st_mode);
}

}  // namespace

CFolderSearch::CFolderSearch() : m_pState(std::make_unique<State>()) {}

CFolderSearch::~CFolderSearch() { Close(); }

bool CFolderSearch::Start(const std::u16string& folder) {
  Close();
  const auto native = posix::ToNativePath(folder);
  if (!native) return false;
  m_pState->pDir = ::opendir(native->empty() ? "." : native->c_str());
  return m_pState->pDir != nullptr;
}

bool CFolderSearch::StartBeneath(const CFolderSearch& parent, const std::u16string& name,
                                 LinkRule links) {
  // Runs before the parent's stream is used, so `parent` must be a different object.
  Close();
  const auto native = posix::ToNativePath(name);
  if (!native || !parent.m_pState->pDir) return false;
  const int noFollow = links == LinkRule::kNeverFollow ? O_NOFOLLOW : 0;
  const int fd = ::openat(::dirfd(parent.m_pState->pDir), native->c_str(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC | noFollow);
  if (fd < 0) return false;
  // On success the stream takes over fd and Close ends both; on failure fd is still ours to close.
  m_pState->pDir = ::fdopendir(fd);
  if (!m_pState->pDir) ::close(fd);
  return m_pState->pDir != nullptr;
}

bool CFolderSearch::Next(FolderItem& item) {
  // False stands for no open search, the end of the folder and a read error alike. "." and ".."
  // are not filtered out here.
  if (!m_pState->pDir) return false;
  const dirent* entry = ::readdir(m_pState->pDir);
  if (!entry) return false;
  // Reset first, so no flag or name from the previous entry survives in an item the caller reuses.
  item = FolderItem{};
  if (auto name = posix::FromNativePath(entry->d_name)) {
    item.strName = std::move(*name);
  } else {
    item.bRepresentable = false;
    item.strShownName = posix::ShownNameOf(entry->d_name);
  }
  // Examined by the raw native name, so even an entry whose name cannot be represented gets its
  // type.
  Classify(::dirfd(m_pState->pDir), entry->d_name, item);
  return true;
}

// Device and inode together identify a folder whatever path led to it, which lets a caller notice
// one it has already visited.
bool CFolderSearch::GetFolderIdentity(std::uint64_t& device, std::uint64_t& index) const {
  struct stat info {};
  if (!m_pState->pDir || ::fstat(::dirfd(m_pState->pDir), &info) != 0) return false;
  device = static_cast<std::uint64_t>(info.st_dev);
  index = static_cast<std::uint64_t>(info.st_ino);
  return true;
}

void CFolderSearch::Close() {
  if (m_pState->pDir) ::closedir(m_pState->pDir);
  // Cleared so that closing again, as Start and the destructor do, is harmless.
  m_pState->pDir = nullptr;
}

}  // namespace vorpa::platform
