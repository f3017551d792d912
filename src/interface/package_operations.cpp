// CompressTarBZip and UncompressTarBZip: the argument rules, then the
// pipelines. Nothing raised beneath leaves here.
#include "interface/arguments.h"
#include "interface/backup_pipeline.h"
#include "interface/operations.h"
#include "interface/restore_pipeline.h"
#include "vorpa.h"

namespace vorpa {

std::int32_t RunCompressTarBZip(const char16_t* folder, const char16_t* target,
                                std::uint32_t recurse) noexcept {
  try {
    std::u16string trimmed = TrimmedArgument(folder);
    if (trimmed.empty()) return VORPA_EMPTY_PATH;
    // Only the low byte of `recurse` counts: 0x101 gives true, 0x100 gives false although it is
    // not zero.
    const bool bRecurse = (recurse & 0xFF) != 0;
    return BackUpFolder(std::move(trimmed), CopyArgument(target), bRecurse);
  } catch (...) {
    // The function is noexcept, so an exception passing this point would end the process; even a
    // failed string allocation comes back as a result code.
    return VORPA_STEP_2;
  }
}

std::int32_t RunUncompressTarBZip(const char16_t* archive, const char16_t* folder) noexcept {
  try {
    const std::u16string target = TrimmedArgument(folder);
    const std::u16string trimmed = TrimmedArgument(archive);
    // Only the archive must be non-empty; an empty `target` is passed on to RestorePackage as it
    // is.
    if (trimmed.empty()) return VORPA_EMPTY_PATH;
    return RestorePackage(trimmed, target);
  } catch (...) {
    return VORPA_STEP_2;
  }
}

}  // namespace vorpa
