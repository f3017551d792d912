// What every backend's file shares: ownership moves with the handle, and the
// destructor closes without raising.
#include "platform/file.h"

#include <utility>

namespace vorpa::platform {

CFile::~CFile() { Release(); }

CFile::CFile(CFile&& other) noexcept
    : m_hFile(std::exchange(other.m_hFile, -1)),
      m_strPath(std::move(other.m_strPath)),
      m_nLastOpenError(other.m_nLastOpenError),
      m_bLastOpenMetNoFile(other.m_bLastOpenMetNoFile),
      m_pClaim(std::exchange(other.m_pClaim, nullptr)) {}

CFile& CFile::operator=(CFile&& other) noexcept {
  if (this != &other) {
    Release();
    m_hFile = std::exchange(other.m_hFile, -1);
    m_strPath = std::move(other.m_strPath);
    m_nLastOpenError = other.m_nLastOpenError;
    m_bLastOpenMetNoFile = other.m_bLastOpenMetNoFile;
    m_pClaim = std::exchange(other.m_pClaim, nullptr);
  }
  return *this;
}

}  // namespace vorpa::platform
