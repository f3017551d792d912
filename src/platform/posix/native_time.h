// Times between the library's form and the system's timespec.
#pragma once

#include <sys/stat.h>

#include <optional>

#include "platform/file_stamp.h"

namespace vorpa::platform::posix {

inline FileTime FromTimespec(const timespec& time) {
  return {static_cast<std::int64_t>(time.tv_sec), static_cast<std::uint32_t>(time.tv_nsec)};
}

// A time not given is left as it is (UTIME_OMIT).
inline timespec ToTimespec(const std::optional<FileTime>& time) {
  timespec native{};
  if (!time) {
    native.tv_nsec = UTIME_OMIT;
    return native;
  }
  native.tv_sec = static_cast<time_t>(time->nSeconds);
  native.tv_nsec = static_cast<long>(time->nNanoseconds);
  return native;
}

// The pair utimensat and futimens take: access first.
struct NativeTimes {
  timespec pair[2];
};

inline NativeTimes ToNative(const FileTimes& times) {
  return {{ToTimespec(times.lastAccess), ToTimespec(times.lastWrite)}};
}

}  // namespace vorpa::platform::posix
