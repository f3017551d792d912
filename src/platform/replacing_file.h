// A file that is never written in place: its contents go to a new temporary
// file beside the final name (exclusively created, a name no entry or user
// file takes, the permissions the final file has or a new one would get),
// and only a complete, flushed file is renamed over the final name.
// A failed or abandoned file leaves the final name exactly as it was; where
// no file had that name, what was written is moved there if it is still
// free, as a failed write in place would have left it.
// Opening is a result (false); writing, flushing and committing raise
// CFileException.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/file.h"

namespace vorpa::platform {

class CBeneathFolders;

// When the file's bytes and its rename reach the disk. kDeferred leaves both
// to the caller's FlushFileSystemOf where the platform has one
// (CanFlushFileSystem); elsewhere every file is flushed as it is put in
// place. A kill cannot mix old and new either way; only a crash of the
// system before that flush could lose the new file.
enum class Durability { kEachFile, kDeferred };

// The permission bits a file takes from the one it replaces: all but
// setuid, setgid and sticky, which new contents must never carry on.
constexpr std::uint32_t InheritedPermissions(std::uint32_t replacedMode) {
  return replacedMode & 0777;
}

// A temporary file written whole and closed, waiting to take its final name,
// held by no handle at all: a restore stages any number of them before the
// first takes its name. It stays on the list of live temporary paths until
// it is placed or dropped.
struct StagedFile {
  std::u16string strTemporaryPath;
};

class CReplacingFile {
 public:
  CReplacingFile();
  ~CReplacingFile();  // abandons what is not committed
  CReplacingFile(const CReplacingFile&) = delete;
  CReplacingFile& operator=(const CReplacingFile&) = delete;

  // Starts a file for `path` (links in its folders followed, as the caller
  // chose them; a link at the final name is replaced, never written
  // through). False, with nothing written, when the final name is a folder,
  // is a file that another handle keeps writers out of or that we may not
  // write, or when no temporary file can be made beside it. A device or a
  // pipe at the final name is no file to replace: it is written directly.
  bool Create(const std::u16string& path, ShareMode share);

  // Called before Create: the file takes its name only where no file has
  // it. Create then fails (EEXIST, ERROR_FILE_EXISTS) on a taken name, and
  // Commit raises and leaves what took the name meanwhile.
  void PlaceOnlyWhereFree() { m_bOnlyWhereFree = true; }

  // Called before Create, for a name inside a staged folder that nobody
  // sees yet: a free final name is created and written in place, with no
  // temporary file and no rename; a taken one is replaced as always.
  void WriteInPlaceWhereFree() { m_bInPlaceWhereFree = true; }

  // Create for the file `relative` inside `folder`, resolved beneath it
  // without following links, and renamed there relative to the held folder.
  // Whatever is at the final name but a folder (a link, a pipe, a hard link
  // to a file elsewhere) is replaced whole, never opened.
  bool CreateBeneath(const std::u16string& folder, const std::u16string& relative, ShareMode share);
  // The same beneath a target held for a whole restore.
  bool CreateBeneath(CBeneathFolders& folders, const std::u16string& relative, ShareMode share);

  int LastOpenError() const { return m_nLastOpenError; }

  void Write(const void* buffer, std::size_t count) { m_file.Write(buffer, count); }
  void Flush() { m_file.Flush(); }
  // The temporary file, for whoever writes through a CFile; Commit and
  // Abandon close it.
  CFile& GetFile() { return m_file; }

  // Flushes and closes the temporary file, which Commit then puts in place.
  // On failure the file is abandoned, and the failure raised.
  void Close(Durability durability = Durability::kEachFile);
  // Closes the file unless it is closed, and puts it in place, durably. On
  // failure the temporary file is abandoned, and the failure raised.
  void Commit(Durability durability = Durability::kEachFile);
  // Drops the temporary file (or moves it into a name that is still free,
  // unless DropWhenAbandoned was called).
  void Abandon() noexcept;
  // From now on an abandoned file is dropped whatever the final name holds:
  // a failure leaves no partial file where there was none.
  void DropWhenAbandoned() { m_bKeepsPartial = false; }

  // The final name's full path.
  const std::u16string& GetFilePath() const { return m_strPath; }

  // After CreateBeneath: closes the file (flushed as Close does) and hands
  // its temporary file over, this object holding nothing afterwards. On
  // failure the file is abandoned, and the failure raised.
  StagedFile Stage(Durability durability);
  // Puts a staged file in place at `relative` beneath `folders` (the same
  // target and name it was created for), by the same rename as Commit;
  // raises CFileException, leaving the staged file, on failure.
  static void PlaceStaged(CBeneathFolders& folders, const std::u16string& relative,
                          const StagedFile& staged, Durability durability);
  // Removes a staged file that is not to be placed. Raises nothing.
  static void DropStaged(CBeneathFolders& folders, const std::u16string& relative,
                         const StagedFile& staged) noexcept;

  struct Target;  // the backend's hold on the final name and the temporary one

 private:
  // The backend's rename over the final name; raises on failure.
  void PutInPlace(Durability durability);
  // The temporary file's full path, which Abandon will no longer drop.
  std::u16string TemporaryPathHandedOver();

  CFile m_file;
  std::u16string m_strPath;
  int m_nLastOpenError = 0;
  bool m_bKeepsPartial = true;
  bool m_bOnlyWhereFree = false;
  bool m_bInPlaceWhereFree = false;
  std::unique_ptr<Target> m_pTarget;
};

}  // namespace vorpa::platform
