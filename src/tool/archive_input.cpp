/*
 * Opens an archive, reads its first three bytes to recognise bzip2 data, and replays them through
 * Read, so that the consumer sees the stream from its beginning without any seeking.
 */
#include "tool/archive_input.h"

#include <algorithm>
#include <cstring>

#include "platform/filesystem.h"

namespace vorpa::tool {

bool CArchiveInput::Open(const std::u16string& path) {
  m_strPath = path;
  const bool bStandardInput = path == kStandardInputName;
  const bool bOpened = bStandardInput ? m_file.OpenStandardInput()
                                      : m_file.OpenForReading(path, platform::ShareMode::kRead);
  if (!bOpened) {
    m_nOpenError = m_file.LastOpenError();
    return false;
  }
  platform::FileStatus status;
  // A FIFO or folder given by path does not qualify either, and its size stays 0.
  m_bRereadable = !bStandardInput && platform::GetFileStatus(path, status) && !status.bIsSpecial &&
                  !status.bIsFolder;
  try {
    m_nSize = m_bRereadable ? m_file.GetLength() : 0;
    // A pipe may deliver fewer bytes than asked for; only a read of 0 means the end.
    while (m_nPeeked < kPeek) {
      const std::size_t got = m_file.Read(m_peeked + m_nPeeked, kPeek - m_nPeeked);
      if (got == 0) break;
      m_nPeeked += got;
    }
  } catch (const platform::CFileException& failure) {
    m_nOpenError = failure.OsError();
    return false;
  }
  m_bCompressed = m_nPeeked == kPeek && std::memcmp(m_peeked, "BZh", kPeek) == 0;
  return true;
}

std::size_t CArchiveInput::Read(void* buffer, std::size_t size) {
  if (m_nPeekGiven < m_nPeeked && size > 0) {
    // The peeked bytes are never mixed with file data: a first Read of 100 bytes returns 3.
    const std::size_t piece = std::min(size, m_nPeeked - m_nPeekGiven);
    std::memcpy(buffer, m_peeked + m_nPeekGiven, piece);
    m_nPeekGiven += piece;
    return piece;
  }
  return m_file.Read(buffer, size);
}

}  // namespace vorpa::tool
