// The archive a backup writes, as a person means TARGET: "x" is
// x.pak.bz2, "x.pak.bz2" stays as it is, a blank TARGET, an existing folder
// or one ending in a separator gets FOLDER's own name inside it.
#pragma once

#include <string>

namespace vorpa::tool {

std::u16string BackupArchiveOf(const std::u16string& folder, const std::u16string& target);

}  // namespace vorpa::tool
