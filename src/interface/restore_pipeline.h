// UncompressTarBZip after its argument check: decompress into a private
// temporary folder, load, extract every entry, report failures, clean up.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorpa {

// `archive` is trimmed and not empty; `target` is trimmed. 0, or 2 to 4 for
// the step that failed.
std::int32_t RestorePackage(const std::u16string& archive, const std::u16string& target);

// "Error: <name>" for one failed entry, "File Write Error: <count>" for more.
std::u16string FailedEntriesText(const std::vector<std::u16string>& names);

}  // namespace vorpa
