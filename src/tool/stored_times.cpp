/*
 * Maps the stored modified and accessed times to optional platform times, with
 * kUnrepresentableTime becoming empty and the second field zero.
 */
#include "tool/stored_times.h"

namespace vorpa::tool {
namespace {

std::optional<platform::FileTime> Known(PackageTime time) {
  if (time == kUnrepresentableTime) return std::nullopt;
  return platform::FileTime{time, 0};
}

}  // namespace

platform::FileTimes StoredTimesOf(const PackageTimes& times) {
  return {Known(times.modified), Known(times.accessed)};
}

}  // namespace vorpa::tool
