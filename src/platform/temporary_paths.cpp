#include "platform/temporary_paths.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace vorpa::platform {
namespace {

struct LivePath {
  TemporaryKind kind;
  std::uint64_t nOrder;  // when it was created, so that the newest goes first
};

// Keyed by path: a restore holds many thousands of staged files at once and
// finishes them in any order.
struct LivePaths {
  std::mutex mutex;
  std::unordered_map<std::u16string, LivePath> paths;
  std::uint64_t nCreated = 0;

  std::vector<std::pair<const std::u16string*, const LivePath*>> InOrder() const {
    std::vector<std::pair<const std::u16string*, const LivePath*>> ordered;
    ordered.reserve(paths.size());
    for (const auto& [path, held] : paths) ordered.emplace_back(&path, &held);
    std::ranges::sort(ordered, {}, [](const auto& entry) { return entry.second->nOrder; });
    return ordered;
  }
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
    live.paths.insert_or_assign(path, LivePath{kind, live.nCreated++});
  } catch (...) {
    backend::RemoveTemporaryPath(path, kind);  // a path nobody could clean up is no temporary one
    return false;
  }
  return true;
}

void FinishTemporaryPath(const std::u16string& path, const std::function<void()>& finish) {
  LivePaths& live = Live();
  std::lock_guard lock(live.mutex);
  auto forget = [&] { live.paths.erase(path); };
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
  try {
    const auto ordered = live.InOrder();
    for (auto held = ordered.rbegin(); held != ordered.rend(); ++held) {
      backend::RemoveTemporaryPath(*held->first, held->second->kind);
    }
  } catch (...) {  // no memory to order them: each one all the same
    for (const auto& [path, held] : live.paths) backend::RemoveTemporaryPath(path, held.kind);
  }
  live.paths.clear();
}

std::vector<std::u16string> LiveTemporaryPaths() {
  LivePaths& live = Live();
  std::lock_guard lock(live.mutex);
  std::vector<std::u16string> paths;
  for (const auto& [path, held] : live.InOrder()) paths.push_back(*path);
  return paths;
}

}  // namespace vorpa::platform
