// A package in memory: the header, the entries in package order, and the
// base folder of the last top-level walk. Filled by a folder walk or a load,
// written by a save. Package layer.
#pragma once

#include <string>
#include <vector>

#include "package/tar_entry.h"
#include "package/tar_header.h"

namespace vorpa {

class CArchiveStream;

class CTarArchive {
 public:
  CTarArchive() = default;
  CTarArchive(const CTarArchive&) = delete;
  CTarArchive& operator=(const CTarArchive&) = delete;

  int GetCount() const { return static_cast<int>(m_entries.size()); }
  // The index must lie from 0 to GetUpperBound(); it is not checked.
  CTarEntry& GetAt(int index) { return m_entries[static_cast<std::size_t>(index)]; }
  const CTarEntry& GetAt(int index) const { return m_entries[static_cast<std::size_t>(index)]; }
  int GetUpperBound() const { return GetCount() - 1; }
  // Destroys every entry and frees the storage.
  void RemoveAll();
  // Exactly `count` entries afterwards: earlier ones kept, new ones in their
  // initial state, surplus ones destroyed. False, changing nothing, for a
  // negative count or when memory runs out.
  bool SetSize(int count);

  // Adds one entry per file of `folder` (and of its sub-folders when
  // `bRecurse`), sending WM_TAR_FILE_ADDED for each; callers pass depth 0.
  // False for a path with two separators in a row or when a file cannot be
  // captured; entries captured before stay. A missing folder adds nothing.
  bool AddFolder(const std::u16string& folder, bool bRecurse, int depth);

  // False when the file cannot be opened (the collection as it was), or
  // when it is no valid package (no entries, the header reset).
  bool LoadFromFile(const std::u16string& path);
  // Replaces any file at `path`; false when it cannot be created or written.
  bool SaveToFile(const std::u16string& path);

  // Header, version rule, count and entries in the stream's direction. A
  // failed load leaves no entries and the header reset. Raises nothing.
  bool Serialize(CArchiveStream& ar);
  // The count and the entry records; raises what the stream raises.
  void SerializeEntries(CArchiveStream& ar);

  const CTarHeader& GetHeader() const { return m_header; }
  const std::u16string& GetBaseFolder() const { return m_strBaseFolder; }

 private:
  class CCaptureWalk;  // the walk behind AddFolder
  // Captures `relative` + `name` beneath the walked folder `base` as a new
  // entry of relative folder `relative`.
  bool AddFile(platform::CBeneathFolders& base, const std::u16string& relative,
               const std::u16string& name);
  void Clear();

  std::vector<CTarEntry> m_entries;
  CTarHeader m_header;
  std::u16string m_strBaseFolder;
};

}  // namespace vorpa
