#include "tool/failure_reason.h"

#include <new>

#include "platform/file.h"
#include "platform/system.h"

namespace vorpa::tool {

std::string ReasonOf(const std::exception& failure) {
  if (dynamic_cast<const std::bad_alloc*>(&failure)) return "out of memory";
  if (const auto* file = dynamic_cast<const platform::CFileException*>(&failure)) {
    return platform::SystemErrorText(file->OsError());
  }
  return failure.what();
}

bool IsDiskFullFailure(const std::exception& failure) {
  const auto* file = dynamic_cast<const platform::CFileException*>(&failure);
  return file != nullptr && platform::IsDiskFull(file->OsError());
}

}  // namespace vorpa::tool
