// The temporary files and folders that exist for the call in progress,
// process-wide, so that an interrupted tool can remove them before it ends.
// Creating a path and putting it on the list, and renaming or removing it
// and taking it off, each happen under the list's lock: the end on a signal
// never misses a path that exists, nor removes one that was just put in
// place.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace vorpa::platform {

enum class TemporaryKind { kFile, kFolder };

// Runs `create` under the lock; when it returns true, `path` is on the list.
bool CreateTemporaryPath(const std::u16string& path, TemporaryKind kind,
                         const std::function<bool()>& create);

// Runs `finish` (which renames or removes the path) under the lock, then
// takes `path` off the list.
void FinishTemporaryPath(const std::u16string& path, const std::function<void()>& finish);

// Removes every path on the list (a folder with all it holds) and keeps the
// lock for good, so that nothing new appears before the process ends.
void RemoveTemporaryPathsForGood();

// What the list holds now.
std::vector<std::u16string> LiveTemporaryPaths();

namespace backend {
// Removes a file, or a folder and everything below it, without raising.
void RemoveTemporaryPath(const std::u16string& path, TemporaryKind kind);
}  // namespace backend

}  // namespace vorpa::platform
