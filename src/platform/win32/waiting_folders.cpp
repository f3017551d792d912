#include "platform/win32/waiting_folders.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/path.h"
#include "platform/temporary_paths.h"
#include "platform/win32/win32_api.h"
#include "platform/win32/win32_handle.h"

namespace vorpa::platform::win32 {
namespace {

struct HeldFolder {
  std::u16string folder;  // with a separator at its end
  CKernelHandle handle;
};

struct WaitingFolders {
  std::mutex mutex;
  std::vector<std::u16string> folders;  // each with a separator at its end
  std::vector<HeldFolder> held;
};

// A handle that reads the folder and lets others do anything but open it
// alone: a sweep's exclusive open fails while it is there.
HANDLE OpenFolder(const std::wstring& native, DWORD share) {
  return ::CreateFileW(native.c_str(), FILE_LIST_DIRECTORY | (share == 0 ? DELETE : 0), share,
                       nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

WaitingFolders& Waiting() {
  static WaitingFolders waiting;
  return waiting;
}

bool Exists(const std::u16string& folder) {
  const auto native = ToFileSystemPath(folder);
  return native && ::GetFileAttributesW(native->c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The spelling the live list holds: no separator at the end.
std::u16string ListedSpelling(std::u16string folder) {
  while (folder.size() > 3 && folder.back() == kSeparator) folder.pop_back();
  return folder;
}

}  // namespace

void ReleaseTemporaryFolder(const std::u16string& folder) {
  WaitingFolders& waiting = Waiting();
  std::lock_guard lock(waiting.mutex);
  const std::u16string key = WithSeparator(folder);
  std::erase_if(waiting.held, [&](const HeldFolder& held) { return held.folder == key; });
}

namespace {

// Removes what can go now; true when the folder is gone (and off the live
// list).
bool TryRemove(const std::u16string& folder) {
  ReleaseTemporaryFolder(folder);
  backend::RemoveTemporaryPath(folder, TemporaryKind::kFolder);
  if (Exists(folder)) return false;
  FinishTemporaryPath(ListedSpelling(folder), [] {});
  return true;
}

void Wait(const std::u16string& folder) {
  WaitingFolders& waiting = Waiting();
  std::lock_guard lock(waiting.mutex);
  const std::u16string held = WithSeparator(folder);
  if (std::find(waiting.folders.begin(), waiting.folders.end(), held) == waiting.folders.end()) {
    waiting.folders.push_back(held);
  }
}

}  // namespace

bool HoldTemporaryFolder(const std::u16string& folder) {
  const auto native = ToFileSystemPath(folder);
  if (!native) return false;
  const HANDLE opened = OpenFolder(*native, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
  if (opened == INVALID_HANDLE_VALUE) return false;
  CKernelHandle handle(opened);
  WaitingFolders& waiting = Waiting();
  std::lock_guard lock(waiting.mutex);
  waiting.held.push_back({WithSeparator(folder), std::move(handle)});
  return true;
}

void RemoveAbandonedTemporaryFolders(const std::wstring& folder, const std::wstring& pattern) {
  WIN32_FIND_DATAW data{};
  const CWin32FindHandle search(::FindFirstFileW((folder + pattern).c_str(), &data));
  if (!search.IsValid()) return;
  do {
    const bool bFolder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                         !(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
    if (!bFolder) continue;
    const std::wstring native = folder + data.cFileName;
    // Alone on it, or a live run holds it (or holds a file open inside).
    const HANDLE claim = OpenFolder(native, 0);
    if (claim == INVALID_HANDLE_VALUE) continue;
    ::CloseHandle(claim);
    backend::RemoveTemporaryPath(FromFileSystemPath(native), TemporaryKind::kFolder);
  } while (::FindNextFileW(search.Get(), &data));
}

void RemoveTemporaryFolderWhenFree(const std::u16string& folder) {
  if (!TryRemove(folder)) Wait(folder);
}

void RemoveTemporaryFolderAfterItsFiles(const std::u16string& folder) { Wait(folder); }

void RemoveFoldersFreedBy(const std::u16string& path) {
  WaitingFolders& waiting = Waiting();
  std::vector<std::u16string> due;
  {
    std::lock_guard lock(waiting.mutex);
    if (waiting.folders.empty()) return;
    const std::u16string closed = WithSeparator(path);
    for (const auto& folder : waiting.folders) {
      if (closed.starts_with(folder)) due.push_back(folder);
    }
  }
  for (const auto& folder : due) {
    if (!TryRemove(folder)) continue;
    std::lock_guard lock(waiting.mutex);
    std::erase(waiting.folders, folder);
  }
}

}  // namespace vorpa::platform::win32
