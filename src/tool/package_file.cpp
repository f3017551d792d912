/*
 * Decompresses an archive into a temporary file and hands it over open through `package`, telling
 * a failure to make that file from a failure of the data.
 */
#include "tool/package_file.h"

#include "interface/temporary_package.h"

namespace vorpa::tool {

PackageFileOutcome DecompressToPackageFile(const std::u16string& archive,
                                           platform::CFile& package) {
  CTemporaryPackage temporary;
  if (!temporary.HasFolder()) return PackageFileOutcome::kNoTemporaryFile;
  if (!temporary.Decompress(archive)) {
    // Without a created file the data is not to blame.
    if (!temporary.WasCreated()) return PackageFileOutcome::kNoTemporaryFile;
    return PackageFileOutcome::kNotDecompressed;
  }
  if (!temporary.OpenDetached(package)) return PackageFileOutcome::kNoTemporaryFile;
  return PackageFileOutcome::kReady;
}

}  // namespace vorpa::tool
