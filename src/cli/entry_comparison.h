// Whether the file that an entry would be restored to agrees with it, in
// size and in every byte. Only reads.
#pragma once

#include <string>

#include "package/tar_entry.h"

namespace vorpa::cli {

enum class Agreement {
  kSame,
  kMissing,      // no file there (nothing, or a folder)
  kNotReadable,  // a file that cannot be opened or read
  kSizeDiffers,
  kContentsDiffer,
  kOutsideFolder,  // the entry's name or folder leads out of any folder
};

// `folder` as the user gave it, with or without a final separator.
Agreement CompareWithFile(const CTarEntry& entry, const std::u16string& folder);

// "missing", "size differs", ...: the word that leads a difference's line.
std::string AgreementText(Agreement agreement);

}  // namespace vorpa::cli
