// The package inside a compressed archive, decompressed by the library's
// codec (as the exports do) into a temporary file that has no name (private
// to this process, detached as soon as it is open). Only where the parallel
// decoder finds an archive beyond its limits, and the archive can be read
// again, does the tool need it.
#pragma once

#include <string>

#include "platform/file.h"

namespace vorpa::tool {

enum class PackageFileOutcome {
  kReady,            // `package` is open at its start
  kNoTemporaryFile,  // nothing could be made in the temporary folder
  kNotDecompressed,  // the bzip2 data fails
};

// Raises CFileException when reading the archive or writing the package
// fails (a full temporary folder among others).
PackageFileOutcome DecompressToPackageFile(const std::u16string& archive, platform::CFile& package);

}  // namespace vorpa::tool
