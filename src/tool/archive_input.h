// An archive opened for one reading, in order: a file by its path, or
// standard input for "-" (a pipe, a FIFO and /dev/stdin alike are never
// reopened nor sought). Its first bytes are looked at once to tell a
// compressed archive from a package, and handed on again to the reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/byte_stream.h"
#include "platform/file.h"

namespace vorpa::tool {

// The operand that names standard input.
inline constexpr char16_t kStandardInputName[] = u"-";

class CArchiveInput final : public platform::IByteSource {
 public:
  // False when the archive cannot be opened or its first bytes not read
  // (LastOpenError says why).
  bool Open(const std::u16string& path);
  int LastOpenError() const { return m_nOpenError; }

  bool IsCompressed() const { return m_bCompressed; }
  // A regular file named by its path, which another decoder may read again.
  bool IsRereadable() const { return m_bRereadable; }
  const std::u16string& GetPath() const { return m_strPath; }
  // 0 where it is not known (a pipe).
  std::uint64_t GetSize() const { return m_nSize; }

  // The first bytes again, then the rest; raises what reading raises.
  std::size_t Read(void* buffer, std::size_t size) override;

 private:
  static constexpr std::size_t kPeek = 3;  // "BZh"

  platform::CFile m_file;
  std::u16string m_strPath;
  char m_peeked[kPeek] = {};
  std::size_t m_nPeeked = 0;
  std::size_t m_nPeekGiven = 0;
  std::uint64_t m_nSize = 0;
  int m_nOpenError = 0;
  bool m_bCompressed = false;
  bool m_bRereadable = false;
};

}  // namespace vorpa::tool
