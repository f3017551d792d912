/*
 * Reads a file chunk by chunk into a local string and hands it over only after the close, so
 * `bytes` is unchanged on failure.
 */
#include "platform/whole_file.h"

#include <utility>

#include "platform/file.h"

namespace vorpa::platform {

bool ReadWholeFile(const std::u16string& path, std::size_t nMaxBytes, std::string& bytes) {
  CFile file;
  if (!file.OpenForReading(path, ShareMode::kReadWrite)) return false;
  std::string read;
  char chunk[64 * 1024];
  try {
    for (std::size_t count; (count = file.Read(chunk, sizeof chunk)) > 0;) {
      // Subtracting cannot wrap, as read.size() never passes nMaxBytes: with a limit of 100000,
      // 34464 bytes may follow a first chunk of 65536.
      if (count > nMaxBytes - read.size()) return false;
      read.append(chunk, count);
    }
    file.Close();
  } catch (const CFileException&) {
    return false;
  }
  bytes = std::move(read);
  return true;
}

}  // namespace vorpa::platform
