// One file of a package in memory: name, relative folder, three times, size
// and the whole contents, which the entry alone owns. Move-only: when the
// collection's storage grows the entries move, their contents never do.
// Package layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "package/package_time.h"

namespace vorpa {
namespace platform {
class CBeneathFolders;
}

class CArchiveStream;

class CTarEntry {
 public:
  // Files of this size or more do not fit the signed 32-bit size.
  static constexpr std::uint64_t kSizeLimit = std::uint64_t{1} << 31;

  CTarEntry() { Reset(); }
  virtual ~CTarEntry() = default;
  CTarEntry(CTarEntry&&) noexcept = default;
  CTarEntry& operator=(CTarEntry&&) noexcept = default;
  CTarEntry(const CTarEntry&) = delete;
  CTarEntry& operator=(const CTarEntry&) = delete;

  // Empty name and folder, no contents, size 0, the times of now.
  void Reset();
  // One entry record. Loading resets first and raises what the stream
  // raises (end of data, bad format, no memory); the collection catches it.
  void Serialize(CArchiveStream& ar);
  // Fills the entry from the file at `path`, recording `folder` as its
  // relative folder. False, holding no contents, when the file has no
  // status, is 2 GiB or larger, cannot be opened while keeping writers out,
  // or cannot be read whole.
  // No link is followed: a link, a pipe or a device at `path` gives false.
  bool Capture(const std::u16string& path, const std::u16string& folder);
  enum class CaptureResult {
    kCaptured,
    kNoFile,  // a link, folder, pipe or device is there (or a link on the way): nothing to capture
    kFailed,  // as Capture's false
  };
  // Capture of the file `relative` below the held folder `base`, opened
  // beneath it (no link followed, nothing waited for, regular files only)
  // and read through that one handle, whose status gives the size and times.
  CaptureResult CaptureBeneath(platform::CBeneathFolders& base, const std::u16string& relative,
                               const std::u16string& folder);
  // Writes the file below `target`, creating missing folders when asked, and
  // sends WM_TAR_FILE_EXTRACTED with its full path once it is in place. The
  // file is written beside its path and renamed over it whole: whatever was
  // there (a file, a link, a pipe) is replaced, never written through, and
  // a failure leaves it as it was. False, sending nothing, when the contents
  // are missing, when the file would not lie inside `target`, or when it
  // cannot be created, written, flushed or put in place.
  bool Extract(const std::u16string& target, bool bCreateFolders) const;
  // The same below a target held for a whole restore.
  bool Extract(platform::CBeneathFolders& target, bool bCreateFolders) const;

  // The path below a target folder that Extract writes the entry to (the
  // folder, a separator unless it is empty or ends with one, the name);
  // nullopt when extraction refuses the entry by its name or folder alone.
  std::optional<std::u16string> PlacedPath() const;

  const std::u16string& GetName() const { return m_strName; }
  const std::u16string& GetFolder() const { return m_strFolder; }
  std::int32_t GetSize() const { return m_nSize; }
  const std::byte* GetData() const { return m_pData.get(); }
  PackageTime GetTimeCreated() const { return m_timeCreated; }
  PackageTime GetTimeModified() const { return m_timeModified; }
  PackageTime GetTimeAccessed() const { return m_timeAccessed; }

 private:
  // Creates every level of `folder` below `base` (which ends with a
  // separator), parents first; failures show up at the open.
  static void CreateFolders(const std::u16string& base, const std::u16string& folder);
  void Store(CArchiveStream& ar) const;
  void Load(CArchiveStream& ar);

  std::u16string m_strName;
  std::u16string m_strFolder;
  PackageTime m_timeCreated = 0;
  PackageTime m_timeModified = 0;
  PackageTime m_timeAccessed = 0;
  std::unique_ptr<std::byte[]> m_pData;
  std::int32_t m_nSize = 0;
};

}  // namespace vorpa
