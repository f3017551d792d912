#include "platform/temporary_paths.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace vorpa::platform {
namespace {

struct LivePath {
  std::u16string path;
  TemporaryKind kind;
};

struct LivePaths {
  std::mutex mutex;
  std::vector<LivePath> paths;
};

LivePaths& Live() {
  static LivePaths live;
  return live;
}

}  // namespace

bool CreateTemporaryPath(const std::u16string& path, TemporaryKind kind,
                         const std::function<bool()>& create) {
  LivePaths& live = Live();
  std::lock_guard lock(live.mutex);
  if (!create()) return false;
  try {
    live.paths.push_back({path, kind});
  } catch (...) {
    backend::RemoveTemporaryPath(path, kind);  // a path nobody could clean up is no temporary one
    return false;
  }
  return true;
}

void FinishTemporaryPath(const std::u16string& path, const std::function<void()>& finish) {
  LivePaths& live = Live();
  std::lock_guard lock(live.mutex);
  auto forget = [&] {
    std::erase_if(live.paths, [&](const LivePath& held) { return held.path == path; });
  };
  try {
    finish();
  } catch (...) {
    forget();
    throw;
  }
  forget();
}

void RemoveTemporaryPathsForGood() {
  LivePaths& live = Live();
  live.mutex.lock();  // never unlocked: the process is about to end
  // Newest first, so a file inside a listed folder goes before the folder.
  for (auto held = live.paths.rbegin(); held != live.paths.rend(); ++held) {
    backend::RemoveTemporaryPath(held->path, held->kind);
  }
  live.paths.clear();
}

std::vector<std::u16string> LiveTemporaryPaths() {
  LivePaths& live = Live();
  std::lock_guard lock(live.mutex);
  std::vector<std::u16string> paths;
  for (const auto& held : live.paths) paths.push_back(held.path);
  return paths;
}

}  // namespace vorpa::platform
