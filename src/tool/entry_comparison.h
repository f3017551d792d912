// Whether the file that an entry would be restored to agrees with it, in
// size and in every byte. Only reads, and finds the file as the restore
// writes it: the same path, resolved beneath the folder, no link followed.
#pragma once

#include <string>

#include "package/entry_record.h"
#include "package/package_reader.h"
#include "package/tar_entry.h"

namespace vorpa::tool {

enum class Agreement {
  kSame,
  kMissing,      // no file there (nothing, or a folder)
  kNotReadable,  // a file that cannot be opened or read
  kSizeDiffers,
  kContentsDiffer,
  kOutsideFolder,  // a restore refuses the entry: its path leads out, or cannot be a name
  kNameTooLong,    // a restore refuses the entry: a level of its path is too long a name
  // What the archive's account of the tree keeps, compared as tar -d does:
  kNodeMissing,  // no link or folder there (or it cannot be looked at)
  kTypeDiffers,
  kLinkDiffers,  // a symbolic link's target
  kModeDiffers,
  kOwnerDiffers,
  kTimeDiffers,  // the last-write time, to the nanosecond
  kNotLinked,    // a hard link that is another file there
  // An image whose contents differ at the same size: the restore leaves
  // such a file (the image rule), so it is told, not a difference.
  kImageLeft,
};

// `folder` as the user gave it, with or without a final separator.
Agreement CompareWithFile(const CTarEntry& entry, const std::u16string& folder);
// The same for a record as it is read: its contents are compared as they
// come from `reader` (and passed over where the answer is known before).
Agreement CompareWithFile(const EntryRecord& head, CPackageReader& reader,
                          const std::u16string& folder);
// Without a folder: whether a restore would take the record's path.
Agreement CheckPlacementOf(const EntryRecord& head);

}  // namespace vorpa::tool
