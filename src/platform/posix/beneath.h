// Resolving a relative path inside a folder so that it can never lead out of
// it: each level is opened from the one above with O_NOFOLLOW, and "." and
// ".." levels are refused. Holding each level open keeps a rename elsewhere
// from redirecting the walk.
#pragma once

#include <string>
#include <string_view>

#include "platform/posix/descriptor.h"

namespace vorpa::platform::posix {

struct BeneathParent {
  CPosixDescriptor folder;  // the folder that holds the last level
  std::string strLeaf;      // the last level's name, never "." or ".."
};

// Opens `nativeBase` (links allowed: it is the caller's choice) and every
// level of `nativeRelative` but the last. False with errno set when a level
// is missing, is a link, or is "." or ".." (EXDEV), or when nothing is left.
bool OpenParentBeneath(const std::string& nativeBase, std::string_view nativeRelative,
                       BeneathParent& parent);

}  // namespace vorpa::platform::posix
