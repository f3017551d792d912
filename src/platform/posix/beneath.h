// Resolving a relative path inside a folder so that it can never lead out of
// it: no link is followed at any level, and "." and ".." levels are refused.
// Where the kernel has openat2, a path resolves in one call
// (RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS); elsewhere each level is opened
// from the one above with O_NOFOLLOW. Holding the folder open keeps a rename
// elsewhere from redirecting what is done in it.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/descriptor.h"

namespace vorpa::platform::posix {

// The levels of a relative native path, empty ones (doubled or trailing
// slashes) dropped; nullopt with errno EXDEV when it is absolute or a level
// is "." or "..".
std::optional<std::vector<std::string_view>> LevelsBeneath(std::string_view nativeRelative);

enum class LevelResolver {
  kOpenat2,       // until the kernel (or a filter before it) refuses the call
  kLevelByLevel,  // O_NOFOLLOW from each level to the next
};

// Opens (O_PATH) the folder that `levels` name beneath the folder `base`
// (no levels: `base` itself). With `bCreate`, a missing level is created and
// the walk goes on in it. Invalid, with errno set (ELOOP or ENOTDIR for a
// link or a file on the way, ENOENT for a missing level), on failure.
// `resolver` falls back to kLevelByLevel for good once openat2 is refused.
CPosixDescriptor OpenFolderBeneath(int base, std::span<const std::string_view> levels, bool bCreate,
                                   LevelResolver& resolver);

struct BeneathParent {
  CPosixDescriptor folder;  // the folder that holds the last level
  std::string strLeaf;      // the last level's name, never "." or ".."
};

// Opens `nativeBase` (links allowed: it is the caller's choice) and every
// level of `nativeRelative` but the last. False with errno set when a level
// is missing, is a link, or is "." or ".." (EXDEV), or when nothing is left.
bool OpenParentBeneath(const std::string& nativeBase, std::string_view nativeRelative,
                       BeneathParent& parent);

// Opens a folder named by the caller (links followed), as the base of a walk.
CPosixDescriptor OpenBaseFolder(const std::string& nativeBase);

}  // namespace vorpa::platform::posix
