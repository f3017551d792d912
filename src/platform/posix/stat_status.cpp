/*
 * Fills a FileStatus from a stat result the caller already has, and asks statx only for the birth
 * time, which struct stat lacks. `folder`, `name` and `flags` must lead to the same file as
 * `info`, or the creation time would belong to another.
 */
#include "platform/posix/stat_status.h"

#include <fcntl.h>

namespace vorpa::platform::posix {

FileStatus StatusOf(const struct stat& info, int folder, const char* name, int flags) {
  FileStatus status;
  status.nSize = static_cast<std::uint64_t>(info.st_size);
  status.bIsFolder = S_ISDIR(info.st_mode);
  status.bIsSpecial = !status.bIsFolder && !S_ISREG(info.st_mode);
  status.nLinks = static_cast<std::uint32_t>(info.st_nlink);
  status.nLastWriteTime = info.st_mtim.tv_sec;
  status.nLastWriteNanoseconds = static_cast<std::uint32_t>(info.st_mtim.tv_nsec);
  status.nLastAccessTime = info.st_atim.tv_sec;
  status.nLastAccessNanoseconds = static_cast<std::uint32_t>(info.st_atim.tv_nsec);
  status.nDevice = static_cast<std::uint64_t>(info.st_dev);
  status.nFileIndex = static_cast<std::uint64_t>(info.st_ino);
  struct statx extended {};
  // statx can succeed without a birth time, so the mask is tested too.
  const bool bBirth = ::statx(folder, name, flags, STATX_BTIME, &extended) == 0 &&
                      (extended.stx_mask & STATX_BTIME);
  // Not reported: take the last write, as a copy would show.
  status.nCreationTime = bBirth ? extended.stx_btime.tv_sec : status.nLastWriteTime;
  return status;
}

}  // namespace vorpa::platform::posix
