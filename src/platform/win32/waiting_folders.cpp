#include "platform/win32/waiting_folders.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/path.h"
#include "platform/temporary_paths.h"
#include "platform/win32/win32_api.h"

namespace vorpa::platform::win32 {
namespace {

struct WaitingFolders {
  std::mutex mutex;
  std::vector<std::u16string> folders;  // each with a separator at its end
};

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

// Removes what can go now; true when the folder is gone (and off the live
// list).
bool TryRemove(const std::u16string& folder) {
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

void RemoveTemporaryFolderWhenFree(const std::u16string& folder) {
  if (!TryRemove(folder)) Wait(folder);
}

void RemoveTemporaryFolderAfterItsFiles(const std::u16string& folder) { Wait(folder); }

void NoteFileClosedAt(const std::u16string& path) {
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
