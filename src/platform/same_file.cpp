// Telling whether a file is still the one a walk saw, on every platform.
#include "platform/filesystem.h"

namespace vorpa::platform {

bool IsSameUnchangedFile(const FileStatus& seen, const FileStatus& now) {
  return seen.nFileIndex != 0 && seen.nDevice == now.nDevice && seen.nFileIndex == now.nFileIndex &&
         seen.nSize == now.nSize && seen.nLastWriteTime == now.nLastWriteTime &&
         seen.nLastWriteNanoseconds == now.nLastWriteNanoseconds;
}

}  // namespace vorpa::platform
