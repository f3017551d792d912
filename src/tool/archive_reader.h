// How reading an archive for list, verify and restore ended.
#pragma once

namespace vorpa::tool {

enum class ArchiveRead {
  kRead,
  kNotOpened,      // missing, a folder, or unreadable
  kStreamDamaged,  // the bzip2 stream is bad or ends early
  kNoPackage,      // no valid package (damaged, truncated, another version)
  kReadFailed,     // reading the archive failed part way
  kStopped,        // the caller stopped reading
};

}  // namespace vorpa::tool
