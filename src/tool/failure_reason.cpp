/*
 * Sorts a caught exception into a Reason by its dynamic type, and answers questions about that
 * Reason. The disk, name and size predicates look at the error number only for kSystem, because
 * ReasonOf sets it to 0 for the other kinds.
 */
#include "tool/failure_reason.h"

#include <new>

#include "platform/file.h"
#include "platform/system.h"

namespace vorpa::tool {

Reason ReasonOf(const std::exception& failure) {
  if (dynamic_cast<const std::bad_alloc*>(&failure)) return {Reason::Kind::kOutOfMemory, 0, {}};
  if (const auto* file = dynamic_cast<const platform::CFileException*>(&failure)) {
    return Reason::System(file->OsError());
  }
  // The text is copied into the Reason, which can therefore outlive the exception.
  return {Reason::Kind::kEngine, 0, failure.what()};
}

bool IsDiskFull(const Reason& reason) {
  return reason.kind == Reason::Kind::kSystem && platform::IsDiskFull(reason.nOsError);
}

bool IsDiskFullFailure(const std::exception& failure) { return IsDiskFull(ReasonOf(failure)); }

bool IsNameTaken(const Reason& reason) {
  return reason.kind == Reason::Kind::kSystem && platform::IsNameTaken(reason.nOsError);
}

bool IsOutputFullFailure(const std::exception& failure) {
  const Reason reason = ReasonOf(failure);
  return IsDiskFull(reason) ||
         (reason.kind == Reason::Kind::kSystem && platform::IsFileTooLarge(reason.nOsError));
}

}  // namespace vorpa::tool
