// A compressed archive decompressed into a private temporary folder of its
// own, to be loaded from there. Used by the restore export and by the tool's
// list and verify. The folder and whatever the decompression left in it go
// when this object does, on every path: nobody else can reach that package.
#pragma once

#include <string>

#include "codec/bzip2_codec.h"
#include "platform/file.h"

namespace vorpa {

class CTarArchive;

class CTemporaryPackage {
 public:
  CTemporaryPackage();  // makes the private folder
  ~CTemporaryPackage();
  CTemporaryPackage(const CTemporaryPackage&) = delete;
  CTemporaryPackage& operator=(const CTemporaryPackage&) = delete;

  // False when no private folder could be made; nothing else then works.
  bool HasFolder() const { return !m_strFolder.empty(); }

  // Decompresses `archive` into the folder under the name the codec gives
  // it. False when the codec fails; raises what the codec's files raise.
  bool Decompress(const std::u16string& archive);

  // Whether the last Decompress created its file (and so failed, if it did,
  // at reading or writing the data rather than at its start).
  bool WasCreated() const { return !m_codec.GetTargetPath().empty(); }

  // Loads the decompressed package into `collection`. False when nothing was
  // decompressed or the package does not load.
  bool LoadInto(CTarArchive& collection) const;

  // Opens the decompressed package for reading, then removes it and its
  // folder where the platform lets an open file go (POSIX): the handle keeps
  // the data, and nothing is left whatever ends the process. False when
  // nothing was decompressed or it does not open.
  bool OpenDetached(platform::CFile& file);

 private:
  std::u16string m_strFolder;    // ends with a separator; empty without one
  CBZip2Codec m_codec{nullptr};  // knows what it created, even after a raise
};

}  // namespace vorpa
