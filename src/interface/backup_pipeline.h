// CompressTarBZip after its argument check: walk, save, compress, delete.
#pragma once

#include <cstdint>
#include <string>

namespace vorpa {

// `folder` is trimmed and not empty; `target` is as the caller gave it.
// 0, or 2 to 5 for the step that failed.
std::int32_t BackUpFolder(std::u16string folder, const std::u16string& target, bool bRecurse);

}  // namespace vorpa
