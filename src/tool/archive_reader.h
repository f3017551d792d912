// Loading an archive for list and verify: a package (.pak) directly, a
// compressed package (.pak.bz2) through a private temporary folder that is
// removed again on every path. Which one it is, the first bytes tell.
#pragma once

#include <string>

#include "package/tar_archive.h"

namespace vorpa::tool {

enum class ArchiveRead {
  kRead,
  kNotOpened,       // missing, a folder, or unreadable
  kStreamDamaged,   // the bzip2 stream is bad or ends early
  kNoPackage,       // no valid package (damaged, truncated, another version)
  kNameTooShort,    // the decompressed package would have no name of its own
  kNoTempFolder,    // no private temporary folder could be made
  kTempFolderFull,  // the package could not be written there (a full disk)
  kReadFailed,      // reading the archive failed part way
  kStopped,         // the caller stopped reading
};

// Fills `archive` from the file at `path`, decompressing on `threads`
// workers (1: the codec alone). The codec's notifications reach whoever
// listens, as for any decompression.
ArchiveRead ReadArchive(const std::u16string& path, CTarArchive& archive, unsigned threads = 1);

}  // namespace vorpa::tool
