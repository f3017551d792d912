/*
 * Ties a private temporary folder to the life of one object and lets the codec decompress into it.
 * Decompress must run first: LoadInto and OpenDetached find the package through the codec's target
 * path and return false while that is empty.
 */
#include "interface/temporary_package.h"

#include "package/tar_archive.h"
#include "platform/filesystem.h"

namespace vorpa {

CTemporaryPackage::CTemporaryPackage() : m_strFolder(platform::CreatePrivateTempFolder()) {}

CTemporaryPackage::~CTemporaryPackage() {
  if (HasFolder()) platform::RemovePrivateTempFolder(m_strFolder);
}

bool CTemporaryPackage::Decompress(const std::u16string& archive) {
  if (!HasFolder()) return false;
  return m_codec.Decompress(archive, m_strFolder);
}

bool CTemporaryPackage::LoadInto(CTarArchive& collection) const {
  const std::u16string& package = m_codec.GetTargetPath();
  return !package.empty() && collection.LoadFromFile(package);
}

bool CTemporaryPackage::OpenDetached(platform::CFile& file) {
  const std::u16string& package = m_codec.GetTargetPath();
  if (package.empty() || !file.OpenForReading(package, platform::ShareMode::kRead)) return false;
  // The file goes first, since a folder must be empty to be removed. The name is cleared only when
  // both are gone; otherwise the destructor still sees a folder and tries again.
  if (platform::RemoveFile(package) && platform::RemoveFolder(m_strFolder)) m_strFolder.clear();
  return true;
}

}  // namespace vorpa
