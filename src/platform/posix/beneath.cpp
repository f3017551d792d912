#include "platform/posix/beneath.h"

#include <fcntl.h>

#include <cerrno>
#include <vector>

namespace vorpa::platform::posix {
namespace {

std::vector<std::string_view> Levels(std::string_view path) {
  std::vector<std::string_view> levels;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) levels.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return levels;
}

constexpr int kLevelFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

}  // namespace

bool OpenParentBeneath(const std::string& nativeBase, std::string_view nativeRelative,
                       BeneathParent& parent) {
  const auto levels = Levels(nativeRelative);
  if (levels.empty() || nativeRelative.front() == '/') {
    errno = EXDEV;
    return false;
  }
  for (const auto level : levels) {
    if (level == "." || level == "..") {
      errno = EXDEV;
      return false;
    }
  }
  CPosixDescriptor folder(
      ::open(nativeBase.empty() ? "." : nativeBase.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!folder.IsValid()) return false;
  for (std::size_t i = 0; i + 1 < levels.size(); ++i) {
    const std::string name(levels[i]);
    CPosixDescriptor next(::openat(folder.Get(), name.c_str(), kLevelFlags));
    if (!next.IsValid()) return false;  // ENOTDIR or ELOOP for a link
    folder = std::move(next);
  }
  parent.folder = std::move(folder);
  parent.strLeaf = std::string(levels.back());
  return true;
}

}  // namespace vorpa::platform::posix
